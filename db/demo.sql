-- Demo data: a small hospital pharmacy.
--
-- Runs on a database made from schema.sql and procedures.sql. Dates are
-- computed from the day the database is created, so that the expired, the
-- nearly expiring and the below-stock items keep showing their warnings
-- whenever the demo is made. At the main pharmacy (location 20):
--   expired          PHT100 (also below its stock level), HEPB
--   nearly expiring  AMX500, AZI500, CIP500, INSR10
--   below stock      ATV20, LOS50, OME20
-- Everything else there is in date and above its stock level.

-- Warnings on; the stock lookup gets the patient and the cash flag, so that
-- it prices for the patient (rate class, senior citizen, cash sale).
UPDATE tbInvSwitch SET KeyValue = 1 WHERE IDKey IN ('88', '89');

UPDATE tbDocumentCounter SET Counter = CASE ColumnName
    WHEN 'DispensingChargeSlip' THEN 10457
    WHEN 'MacChargeSlip' THEN 312
    WHEN 'CashChargeSlip' THEN 8821
    WHEN 'CreditMemo' THEN 1290
    WHEN 'DispensingCSR' THEN 4410
    WHEN 'CashCSR' THEN 956
    WHEN 'AdjustmentCSlip' THEN 77
  END,
  UpdatedAt = datetime('now', 'localtime', '-1 hours');

------------------------------------------------------------------------------
-- Reference data
------------------------------------------------------------------------------

INSERT INTO tbDrugClass (ClassificationID, ClassificationName) VALUES
  (1, 'Anti-infectives'),
  (2, 'Analgesics and Antipyretics'),
  (3, 'Cardiovascular'),
  (4, 'Respiratory'),
  (5, 'Gastrointestinal'),
  (6, 'Endocrine and Metabolic'),
  (7, 'Central Nervous System'),
  (8, 'Vitamins, Minerals and Nutrition'),
  (9, 'Fluids and Electrolytes'),
  (10, 'Medical Supplies'),
  (11, 'Dermatologicals'),
  (12, 'Vaccines and Immunologicals');

INSERT INTO tbItemClass (ItemClassID, ItemClassName, ItemClassType, Status) VALUES
  ('MED', 'Medicines', 'D', 'A'),
  ('IVF', 'Intravenous Fluids', 'D', 'A'),
  ('SUP', 'Medical Supplies', 'S', 'A'),
  ('VAC', 'Vaccines', 'D', 'A'),
  ('NUT', 'Nutritional Products', 'D', 'A'),
  ('DIS', 'Discontinued Items', 'D', 'I');

INSERT INTO tbGeneric (GenericID, GenericName, ClassificationID, Status) VALUES
  (1, 'Amoxicillin', 1, 0),
  (2, 'Cefuroxime', 1, 0),
  (3, 'Ciprofloxacin', 1, 0),
  (4, 'Azithromycin', 1, 0),
  (5, 'Metronidazole', 1, 0),
  (6, 'Paracetamol', 2, 0),
  (7, 'Ibuprofen', 2, 0),
  (8, 'Tramadol', 2, 0),
  (9, 'Amlodipine', 3, 0),
  (10, 'Losartan', 3, 0),
  (11, 'Metoprolol', 3, 0),
  (12, 'Atorvastatin', 3, 0),
  (13, 'Salbutamol', 4, 0),
  (14, 'Montelukast', 4, 0),
  (15, 'Omeprazole', 5, 0),
  (16, 'Ranitidine', 5, 1),
  (17, 'Loperamide', 5, 0),
  (18, 'Metformin', 6, 0),
  (19, 'Insulin Human Regular', 6, 0),
  (20, 'Gliclazide', 6, 0),
  (21, 'Diazepam', 7, 0),
  (22, 'Phenytoin', 7, 0),
  (23, 'Ascorbic Acid', 8, 0),
  (24, 'Ferrous Sulfate', 8, 0),
  (25, 'Sodium Chloride 0.9%', 9, 0),
  (26, 'Dextrose 5% in Water', 9, 0),
  (27, 'Lactated Ringer''s Solution', 9, 0),
  (28, 'Syringe, Disposable', 10, 0),
  (29, 'Intravenous Cannula', 10, 0),
  (30, 'Gauze Pad, Sterile', 10, 0),
  (31, 'Ceftriaxone', 1, 0),
  (32, 'Hydrocortisone', 6, 0),
  (33, 'Mupirocin', 11, 0),
  (34, 'Hepatitis B Vaccine', 12, 0),
  (35, 'Influenza Vaccine', 12, 0),
  (36, 'Multivitamins', 8, 0),
  (37, 'Enteral Nutrition Formula', 8, 0);

INSERT INTO tbSupplier (SupplierCode, SupplierName, SupplierType, Status) VALUES
  ('NWP', 'Northwind Pharma Distributors', 'D', 1),
  ('MMS', 'Meridian Medical Supply', 'D', 1),
  ('CRG', 'Crescent Generics Laboratories', 'M', 1),
  ('HHT', 'Harbor Healthcare Trading', 'I', 1),
  ('BLV', 'Bluevale Biologicals', 'M', 1);

INSERT INTO tbUnitOfMeasure (UnitOfMeasureCode, UnitOfMeasure) VALUES
  (1, 'tablet'), (2, 'capsule'), (3, 'bottle'), (4, 'vial'), (5, 'ampule'), (6, 'piece'),
  (7, 'bag'), (8, 'tube'), (9, 'box'), (10, 'nebule'), (11, 'can'), (12, 'prefilled syringe');

INSERT INTO tbDosage (DosageID, Dosage, TimesPerDay) VALUES
  ('OD', 'once a day', 1),
  ('BID', 'twice a day', 2),
  ('TID', 'three times a day', 3),
  ('QID', 'four times a day', 4),
  ('Q6H', 'every 6 hours', 4),
  ('Q8H', 'every 8 hours', 3),
  ('HS', 'at bedtime', 1),
  ('PRN', 'as needed', NULL),
  ('STAT', 'at once', NULL);

------------------------------------------------------------------------------
-- Locations
------------------------------------------------------------------------------

INSERT INTO tbClinic (ClinicCode, ClinicName) VALUES
  ('IM', 'Internal Medicine'),
  ('PED', 'Pediatrics'),
  ('SUR', 'Surgery'),
  ('OB', 'Obstetrics and Gynecology'),
  ('ER', 'Emergency Medicine'),
  ('OPD', 'Outpatient Department');

INSERT INTO tbLocation (LocationCode, LocationName, Status, IsDispensingArea, IsWareHouse,
                        AllowOrder, AllowReceive, ClinicCode) VALUES
  ('10', 'Central Warehouse', 'A', 0, 1, 1, 1, NULL),
  ('20', 'Main Pharmacy', 'A', 1, 0, 1, 1, 'IM'),
  ('21', 'Outpatient Pharmacy', 'A', 1, 0, 1, 1, 'OPD'),
  ('30', 'Central Supply Room', 'A', 1, 0, 1, 1, 'SUR'),
  ('40', 'Emergency Room Satellite Pharmacy', 'A', 1, 0, 1, 1, 'ER'),
  ('50', 'Old Annex Dispensary', 'I', 0, 0, 0, 0, NULL),
  ('NS2', 'Second Floor Nurse Station (Medicine)', 'A', 0, 0, 1, 1, 'IM'),
  ('NS3', 'Third Floor Nurse Station (Surgery)', 'A', 0, 0, 1, 1, 'SUR'),
  ('NS4', 'Pediatric Ward Nurse Station', 'A', 0, 0, 1, 1, 'PED'),
  ('NS5', 'Obstetrics Ward Nurse Station', 'A', 0, 0, 1, 1, 'OB');

------------------------------------------------------------------------------
-- Item master
------------------------------------------------------------------------------

INSERT INTO tbDrug (DrugCode, DrugName, Description, Category, GenericCode, ClassificationCode,
                    ItemClassification, SupplierCode, UnitOfMeasureCode, OralOrInjectible,
                    Packing, ListCost, MarkupIn, MarkupOut, SalesTax, VAT, Freight, DownTime,
                    Status, SeniorCitizenDiscounted, BarCode) VALUES
  ('AMX500', 'Amoxicillin 500 mg capsule', 'Amoxicillin trihydrate 500 mg', 'Rx', 1, 1, 'MED', 'CRG', 2, 'O', 100, 3.50, 30, 25, 0, 12, 2, 7, 1, 1, '4800016600011'),
  ('AMX250S', 'Amoxicillin 250 mg/5 mL suspension 60 mL', 'Powder for oral suspension', 'Rx', 1, 1, 'MED', 'CRG', 3, 'O', 1, 65.00, 30, 25, 0, 12, 2, 7, 1, 1, '4800016600028'),
  ('CEF500', 'Cefuroxime 500 mg tablet', 'Cefuroxime axetil 500 mg', 'Rx', 2, 1, 'MED', 'NWP', 1, 'O', 10, 28.00, 30, 25, 0, 12, 2, 10, 1, 1, '4800016600035'),
  ('CEF750', 'Cefuroxime 750 mg vial', 'Cefuroxime sodium 750 mg powder for injection', 'Rx', 2, 1, 'MED', 'NWP', 4, 'I', 1, 95.00, 35, 30, 0, 12, 3, 10, 1, 1, '4800016600042'),
  ('CTX1G', 'Ceftriaxone 1 g vial', 'Ceftriaxone sodium 1 g powder for injection', 'Rx', 31, 1, 'MED', 'NWP', 4, 'I', 1, 78.00, 35, 30, 0, 12, 3, 10, 1, 1, '4800016600059'),
  ('CIP500', 'Ciprofloxacin 500 mg tablet', 'Ciprofloxacin hydrochloride 500 mg', 'Rx', 3, 1, 'MED', 'CRG', 1, 'O', 100, 6.20, 30, 25, 0, 12, 2, 7, 1, 1, '4800016600066'),
  ('AZI500', 'Azithromycin 500 mg tablet', 'Azithromycin dihydrate 500 mg', 'Rx', 4, 1, 'MED', 'HHT', 1, 'O', 3, 38.00, 30, 25, 0, 12, 4, 21, 1, 1, '4800016600073'),
  ('MET500', 'Metronidazole 500 mg tablet', 'Metronidazole 500 mg', 'Rx', 5, 1, 'MED', 'CRG', 1, 'O', 100, 2.10, 30, 25, 0, 12, 2, 7, 1, 1, '4800016600080'),
  ('MET500I', 'Metronidazole 500 mg/100 mL infusion', 'Metronidazole 5 mg/mL, 100 mL bag', 'Rx', 5, 1, 'MED', 'MMS', 7, 'I', 1, 55.00, 35, 30, 0, 12, 3, 7, 1, 1, '4800016600097'),
  ('PCM500', 'Paracetamol 500 mg tablet', 'Paracetamol 500 mg', 'OTC', 6, 2, 'MED', 'CRG', 1, 'O', 100, 0.85, 40, 35, 0, 12, 1, 5, 1, 1, '4800016600103'),
  ('PCM250S', 'Paracetamol 250 mg/5 mL syrup 60 mL', 'Paracetamol oral syrup', 'OTC', 6, 2, 'MED', 'CRG', 3, 'O', 1, 32.00, 40, 35, 0, 12, 1, 5, 1, 1, '4800016600110'),
  ('PCM300I', 'Paracetamol 300 mg/2 mL ampule', 'Paracetamol solution for injection', 'Rx', 6, 2, 'MED', 'NWP', 5, 'I', 10, 45.00, 35, 30, 0, 12, 2, 7, 1, 1, '4800016600127'),
  ('IBU400', 'Ibuprofen 400 mg tablet', 'Ibuprofen 400 mg', 'OTC', 7, 2, 'MED', 'CRG', 1, 'O', 100, 2.50, 40, 35, 0, 12, 1, 5, 1, 1, '4800016600134'),
  ('TRA50', 'Tramadol 50 mg capsule', 'Tramadol hydrochloride 50 mg', 'Rx', 8, 2, 'MED', 'HHT', 2, 'O', 100, 9.00, 30, 25, 0, 12, 3, 14, 1, 1, '4800016600141'),
  ('AML5', 'Amlodipine 5 mg tablet', 'Amlodipine besilate 5 mg', 'Rx', 9, 3, 'MED', 'CRG', 1, 'O', 100, 4.50, 30, 25, 0, 12, 1, 7, 1, 1, '4800016600158'),
  ('AML10', 'Amlodipine 10 mg tablet', 'Amlodipine besilate 10 mg', 'Rx', 9, 3, 'MED', 'CRG', 1, 'O', 100, 7.00, 30, 25, 0, 12, 1, 7, 1, 1, '4800016600165'),
  ('LOS50', 'Losartan 50 mg tablet', 'Losartan potassium 50 mg', 'Rx', 10, 3, 'MED', 'NWP', 1, 'O', 100, 8.50, 30, 25, 0, 12, 1, 7, 1, 1, '4800016600172'),
  ('MTP50', 'Metoprolol 50 mg tablet', 'Metoprolol tartrate 50 mg', 'Rx', 11, 3, 'MED', 'NWP', 1, 'O', 100, 3.20, 30, 25, 0, 12, 1, 7, 1, 1, '4800016600189'),
  ('ATV20', 'Atorvastatin 20 mg tablet', 'Atorvastatin calcium 20 mg', 'Rx', 12, 3, 'MED', 'HHT', 1, 'O', 30, 12.00, 30, 25, 0, 12, 2, 14, 1, 1, '4800016600196'),
  ('ATV40', 'Atorvastatin 40 mg tablet', 'Atorvastatin calcium 40 mg', 'Rx', 12, 3, 'MED', 'HHT', 1, 'O', 30, 18.00, 30, 25, 0, 12, 2, 14, 1, 1, '4800016600202'),
  ('SALNEB', 'Salbutamol 2.5 mg/2.5 mL nebule', 'Salbutamol sulfate respirator solution', 'Rx', 13, 4, 'MED', 'NWP', 10, 'N', 30, 16.00, 35, 30, 0, 12, 2, 7, 1, 1, '4800016600219'),
  ('SAL2', 'Salbutamol 2 mg tablet', 'Salbutamol sulfate 2 mg', 'Rx', 13, 4, 'MED', 'CRG', 1, 'O', 100, 1.20, 30, 25, 0, 12, 1, 7, 1, 1, '4800016600226'),
  ('MON10', 'Montelukast 10 mg tablet', 'Montelukast sodium 10 mg', 'Rx', 14, 4, 'MED', 'HHT', 1, 'O', 30, 22.00, 30, 25, 0, 12, 3, 14, 1, 1, '4800016600233'),
  ('OME20', 'Omeprazole 20 mg capsule', 'Omeprazole delayed-release 20 mg', 'Rx', 15, 5, 'MED', 'CRG', 2, 'O', 100, 5.50, 30, 25, 0, 12, 1, 7, 1, 1, '4800016600240'),
  ('OME40I', 'Omeprazole 40 mg vial', 'Omeprazole sodium 40 mg powder for injection', 'Rx', 15, 5, 'MED', 'NWP', 4, 'I', 1, 120.00, 35, 30, 0, 12, 3, 10, 1, 1, '4800016600257'),
  ('RAN150', 'Ranitidine 150 mg tablet', 'Withdrawn from the formulary', 'Rx', 16, 5, 'DIS', 'CRG', 1, 'O', 100, 1.90, 30, 25, 0, 12, 1, 7, 0, 1, '4800016600264'),
  ('LOP2', 'Loperamide 2 mg capsule', 'Loperamide hydrochloride 2 mg', 'OTC', 17, 5, 'MED', 'CRG', 2, 'O', 100, 1.60, 40, 35, 0, 12, 1, 5, 1, 1, '4800016600271'),
  ('MTF500', 'Metformin 500 mg tablet', 'Metformin hydrochloride 500 mg', 'Rx', 18, 6, 'MED', 'CRG', 1, 'O', 100, 1.80, 30, 25, 0, 12, 1, 7, 1, 1, '4800016600288'),
  ('INSR10', 'Insulin Human Regular 100 IU/mL, 10 mL vial', 'Keep refrigerated', 'Rx', 19, 6, 'MED', 'BLV', 4, 'I', 1, 480.00, 25, 20, 0, 12, 5, 21, 1, 1, '4800016600295'),
  ('GLI80', 'Gliclazide 80 mg tablet', 'Gliclazide 80 mg', 'Rx', 20, 6, 'MED', 'NWP', 1, 'O', 100, 3.80, 30, 25, 0, 12, 1, 7, 1, 1, '4800016600301'),
  ('DZP5I', 'Diazepam 5 mg/mL, 2 mL ampule', 'Dangerous drug: log every issue', 'Rx', 21, 7, 'MED', 'NWP', 5, 'I', 10, 62.00, 30, 25, 0, 12, 3, 14, 1, 0, '4800016600318'),
  ('PHT100', 'Phenytoin 100 mg capsule', 'Phenytoin sodium 100 mg', 'Rx', 22, 7, 'MED', 'HHT', 2, 'O', 100, 6.90, 30, 25, 0, 12, 2, 14, 1, 1, '4800016600325'),
  ('ASC500', 'Ascorbic Acid 500 mg tablet', 'Vitamin C 500 mg', 'OTC', 23, 8, 'MED', 'CRG', 1, 'O', 100, 1.10, 40, 35, 0, 12, 1, 5, 1, 1, '4800016600332'),
  ('FES325', 'Ferrous Sulfate 325 mg tablet', 'Iron 65 mg', 'OTC', 24, 8, 'MED', 'CRG', 1, 'O', 100, 0.95, 40, 35, 0, 12, 1, 5, 1, 1, '4800016600349'),
  ('MVT', 'Multivitamins capsule', 'Vitamins A, B complex, C, D, E', 'OTC', 36, 8, 'MED', 'CRG', 2, 'O', 100, 2.40, 40, 35, 0, 12, 1, 5, 1, 1, '4800016600356'),
  ('ENF400', 'Enteral nutrition formula 400 g can', 'Powder, vanilla', 'OTC', 37, 8, 'NUT', 'HHT', 11, 'O', 1, 690.00, 20, 15, 0, 12, 4, 14, 1, 0, '4800016600363'),
  ('NSS1L', 'Sodium Chloride 0.9%, 1 L bag', 'Plain normal saline solution', 'Rx', 25, 9, 'IVF', 'MMS', 7, 'I', 12, 58.00, 35, 30, 0, 12, 6, 5, 1, 1, '4800016600370'),
  ('D5W1L', 'Dextrose 5% in Water, 1 L bag', 'D5W', 'Rx', 26, 9, 'IVF', 'MMS', 7, 'I', 12, 62.00, 35, 30, 0, 12, 6, 5, 1, 1, '4800016600387'),
  ('LRS1L', 'Lactated Ringer''s Solution, 1 L bag', 'Hartmann''s solution', 'Rx', 27, 9, 'IVF', 'MMS', 7, 'I', 12, 64.00, 35, 30, 0, 12, 6, 5, 1, 1, '4800016600394'),
  ('SYR3', 'Disposable syringe 3 mL with needle', 'Gauge 23, 1 inch', 'SUP', 28, 10, 'SUP', 'MMS', 6, 'N', 100, 3.50, 50, 45, 0, 12, 1, 5, 1, 0, '4800016600400'),
  ('SYR5', 'Disposable syringe 5 mL with needle', 'Gauge 23, 1 inch', 'SUP', 28, 10, 'SUP', 'MMS', 6, 'N', 100, 4.20, 50, 45, 0, 12, 1, 5, 1, 0, '4800016600417'),
  ('IVC20', 'IV cannula gauge 20', 'With injection port', 'SUP', 29, 10, 'SUP', 'MMS', 6, 'N', 50, 38.00, 50, 45, 0, 12, 2, 7, 1, 0, '4800016600424'),
  ('IVC22', 'IV cannula gauge 22', 'With injection port', 'SUP', 29, 10, 'SUP', 'MMS', 6, 'N', 50, 38.00, 50, 45, 0, 12, 2, 7, 1, 0, '4800016600431'),
  ('GAU4', 'Sterile gauze pad 4 x 4 in', '8 ply, pack of 10', 'SUP', 30, 10, 'SUP', 'MMS', 9, 'N', 1, 45.00, 50, 45, 0, 12, 1, 5, 1, 0, '4800016600448'),
  ('HCT100I', 'Hydrocortisone 100 mg vial', 'Hydrocortisone sodium succinate', 'Rx', 32, 6, 'MED', 'NWP', 4, 'I', 1, 110.00, 35, 30, 0, 12, 3, 10, 1, 1, '4800016600455'),
  ('MUP15', 'Mupirocin 2% ointment 15 g', 'Topical antibiotic', 'Rx', 33, 11, 'MED', 'HHT', 8, 'T', 1, 245.00, 30, 25, 0, 12, 2, 14, 1, 1, '4800016600462'),
  ('HEPB', 'Hepatitis B vaccine 20 mcg/mL vial', 'Keep refrigerated', 'Rx', 34, 12, 'VAC', 'BLV', 4, 'I', 1, 420.00, 25, 20, 0, 12, 5, 21, 1, 1, '4800016600479'),
  ('FLUVAC', 'Influenza vaccine 0.5 mL prefilled syringe', 'Quadrivalent, current season', 'Rx', 35, 12, 'VAC', 'BLV', 12, 'I', 1, 650.00, 25, 20, 0, 12, 5, 21, 1, 1, '4800016600486');

------------------------------------------------------------------------------
-- Stock
------------------------------------------------------------------------------

-- Which items each location stocks: the warehouse everything, the main
-- pharmacy everything but supplies, the outpatient pharmacy oral and
-- topical medicines, the supply room supplies and fluids, the emergency
-- room injectables, fluids and supplies. Quantities, stock levels and
-- expiry dates vary from item to item; the prices follow from the item's
-- cost and markups.
WITH stocked AS (
  SELECT d.rowid AS n, d.*, l.LocationCode, CAST(l.LocationCode AS INTEGER) AS Seed,
         l.LocationCode = '10' AS Bulk,
         CASE WHEN d.ListCost >= 300 THEN 10 ELSE 1 END AS Scale
    FROM tbDrug d
    JOIN tbLocation l
      ON l.LocationCode = '10'
      OR (l.LocationCode = '20' AND d.ItemClassification <> 'SUP')
      OR (l.LocationCode = '21' AND d.OralOrInjectible IN ('O', 'T') AND d.ItemClassification = 'MED')
      OR (l.LocationCode = '30' AND d.ItemClassification IN ('SUP', 'IVF'))
      OR (l.LocationCode = '40' AND (d.OralOrInjectible = 'I' OR d.ItemClassification IN ('SUP', 'IVF')))
),
counted AS (
  SELECT *,
         CASE WHEN Bulk THEN 2000 + (n * 97) % 3000 ELSE 150 + (n * 61 + Seed * 7) % 500 END / Scale
           AS OnHand,
         CASE WHEN Bulk THEN 500 ELSE 40 + (n * 13) % 40 END / Scale AS MinStock,
         (n * 29 + Seed) % 300 / Scale AS Issued,
         round(ListCost * (1 + MarkupIn / 100.0), 2) AS PriceIn,
         round(ListCost * (1 + MarkupOut / 100.0), 2) AS PriceOut
    FROM stocked
)
INSERT INTO tbStock (LocationCode, DrugCode, ExpiryDate, MarkupIn, MarkupOut, Packing, NetAmount,
                     QuantityIn, QuantityOut, OnHand, OnOrder, SellingPriceIn, SellingPriceOut,
                     Status, AverageCost, MinStockLevel, UnitOfMeasureCode, AdditionalCost,
                     BarCode, RateA, RateB, RateC, RateD, RateE, OPRate, MacDiscAmount,
                     MacDiscPercent, MacExpiryDate)
SELECT LocationCode, DrugCode,
       date('now', 'localtime', printf('+%d days', 240 + (n * 47 + Seed * 13) % 600)),
       MarkupIn, MarkupOut, Packing, round(OnHand * ListCost, 2),
       OnHand + Issued, Issued, OnHand, 0, PriceIn, PriceOut,
       'A', ListCost, MinStock, UnitOfMeasureCode, round(ListCost * Freight / 100.0, 2), BarCode,
       PriceIn, round(PriceIn * 1.10, 2), round(PriceIn * 1.20, 2), round(PriceIn * 0.95, 2),
       round(PriceIn * 0.90, 2), round(PriceOut * 0.95, 2),
       0, 0, ''
  FROM counted;

-- The warnings of the main pharmacy.
UPDATE tbStock SET ExpiryDate = date('now', 'localtime', '-20 days'), OnHand = 12, MinStockLevel = 60,
                   NetAmount = round(12 * AverageCost, 2)
 WHERE LocationCode = '20' AND DrugCode = 'PHT100';
UPDATE tbStock SET ExpiryDate = date('now', 'localtime', '-3 days')
 WHERE LocationCode = '20' AND DrugCode = 'HEPB';
UPDATE tbStock SET ExpiryDate = date('now', 'localtime', '+10 days')
 WHERE LocationCode = '20' AND DrugCode = 'AZI500';
UPDATE tbStock SET ExpiryDate = date('now', 'localtime', '+30 days')
 WHERE LocationCode = '20' AND DrugCode = 'CIP500';
UPDATE tbStock SET ExpiryDate = date('now', 'localtime', '+45 days')
 WHERE LocationCode = '20' AND DrugCode = 'AMX500';
UPDATE tbStock SET ExpiryDate = date('now', 'localtime', '+60 days')
 WHERE LocationCode = '20' AND DrugCode = 'INSR10';
UPDATE tbStock SET OnHand = CASE DrugCode WHEN 'ATV20' THEN 40 WHEN 'LOS50' THEN 25 ELSE 18 END,
                   MinStockLevel = 100, OnOrder = 500
 WHERE LocationCode = '20' AND DrugCode IN ('ATV20', 'LOS50', 'OME20');
UPDATE tbStock SET NetAmount = round(OnHand * AverageCost, 2), QuantityIn = OnHand + QuantityOut
 WHERE LocationCode = '20' AND DrugCode IN ('PHT100', 'ATV20', 'LOS50', 'OME20');

-- Elsewhere: a few more, and the VerOrud discount on some maintenance
-- medicines.
UPDATE tbStock SET ExpiryDate = date('now', 'localtime', '-45 days')
 WHERE LocationCode = '40' AND DrugCode = 'DZP5I';
UPDATE tbStock SET ExpiryDate = date('now', 'localtime', '+45 days')
 WHERE LocationCode = '30' AND DrugCode = 'GAU4';
UPDATE tbStock SET OnHand = 5, MinStockLevel = 30, NetAmount = round(5 * AverageCost, 2),
                   QuantityIn = 5 + QuantityOut
 WHERE LocationCode = '21' AND DrugCode = 'MTF500';
UPDATE tbStock SET MacDiscPercent = 5, MacDiscAmount = round(SellingPriceOut * 0.05, 2),
                   MacExpiryDate = date('now', 'localtime', 'start of year', '+1 year', '-1 day')
 WHERE DrugCode IN ('AML5', 'AML10', 'LOS50', 'MTF500', 'GLI80', 'ATV20', 'ATV40');

------------------------------------------------------------------------------
-- Patients
------------------------------------------------------------------------------

INSERT INTO tbPatient (IdNum, HospNum, LastName, FirstName, BirthDate, Sex, PatientType,
                       StationID, RoomID, AttendingPhysician, AdmissionDate, SeniorCitizen,
                       RateClass, AccountNum) VALUES
  ('260101', '0004512', 'Dela Cruz', 'Juan', '1948-03-14', 'M', 'I', 'NS3', '301',
   'Dr. Ramos', datetime('now', 'localtime', '-5 days', 'start of day', '+9 hours'), 1, 'A', 'AC-260101'),
  ('260102', '0007789', 'Santos', 'Maria', '1985-11-02', 'F', 'I', 'NS2', '215',
   'Dr. Villanueva', datetime('now', 'localtime', '-3 days', 'start of day', '+14 hours'), 0, 'B', 'AC-260102'),
  ('260103', '0011020', 'Reyes', 'Angelo', '2019-06-21', 'M', 'I', 'NS4', 'P-08',
   'Dr. Mendoza', datetime('now', 'localtime', '-2 days', 'start of day', '+20 hours'), 0, NULL, 'AC-260103'),
  ('260104', '0002231', 'Garcia', 'Lourdes', '1952-08-30', 'F', 'O', NULL, '',
   'Dr. Ramos', datetime('now', 'localtime', 'start of day', '+8 hours'), 1, 'C', ''),
  ('260105', '0015567', 'Bautista', 'Ramon', '1970-01-09', 'M', 'I', 'NS3', '305',
   'Dr. Aquino', datetime('now', 'localtime', '-1 days', 'start of day', '+7 hours'), 0, 'D', 'AC-260105'),
  ('260106', '0019904', 'Tan', 'Grace', '1990-04-17', 'F', 'O', NULL, '',
   'Dr. Lim', datetime('now', 'localtime', 'start of day', '+10 hours'), 0, 'E', ''),
  ('260107', '0020118', 'Navarro', 'Liza', '1996-12-05', 'F', 'I', 'NS5', '410',
   'Dr. Castillo', datetime('now', 'localtime', '-1 days', 'start of day', '+3 hours'), 0, 'A', 'AC-260107');

INSERT INTO tbMedicationProfile (IdNum, DrugCode, Dose, DosageID, Route, StartDate, StopDate,
                                 Physician, Status, Remarks) VALUES
  ('260101', 'CTX1G', '1 g', 'Q8H', 'IV', date('now', 'localtime', '-5 days'), NULL, 'Dr. Ramos', 'A', 'Skin test negative'),
  ('260101', 'PCM500', '500 mg', 'Q6H', 'PO', date('now', 'localtime', '-5 days'), NULL, 'Dr. Ramos', 'A', 'For fever above 38 C'),
  ('260101', 'AML5', '5 mg', 'OD', 'PO', date('now', 'localtime', '-5 days'), NULL, 'Dr. Ramos', 'A', 'Home medication'),
  ('260101', 'AMX500', '500 mg', 'TID', 'PO', date('now', 'localtime', '-5 days'), date('now', 'localtime', '-4 days'), 'Dr. Ramos', 'D', 'Shifted to ceftriaxone'),
  ('260101', 'NSS1L', '1 L', 'Q8H', 'IV', date('now', 'localtime', '-5 days'), NULL, 'Dr. Ramos', 'A', '30 drops per minute'),
  ('260102', 'OME40I', '40 mg', 'OD', 'IV', date('now', 'localtime', '-3 days'), NULL, 'Dr. Villanueva', 'A', ''),
  ('260102', 'MET500I', '500 mg', 'Q8H', 'IV', date('now', 'localtime', '-3 days'), NULL, 'Dr. Villanueva', 'A', ''),
  ('260102', 'PCM300I', '300 mg', 'PRN', 'IV', date('now', 'localtime', '-3 days'), NULL, 'Dr. Villanueva', 'A', 'For pain'),
  ('260103', 'AMX250S', '250 mg', 'TID', 'PO', date('now', 'localtime', '-2 days'), NULL, 'Dr. Mendoza', 'A', '5 mL per dose'),
  ('260103', 'PCM250S', '250 mg', 'Q6H', 'PO', date('now', 'localtime', '-2 days'), NULL, 'Dr. Mendoza', 'A', 'For fever'),
  ('260103', 'SALNEB', '2.5 mg', 'Q6H', 'Inhalation', date('now', 'localtime', '-2 days'), NULL, 'Dr. Mendoza', 'A', ''),
  ('260105', 'CEF750', '750 mg', 'Q8H', 'IV', date('now', 'localtime', '-1 days'), NULL, 'Dr. Aquino', 'A', 'Post-operative'),
  ('260105', 'TRA50', '50 mg', 'Q8H', 'PO', date('now', 'localtime', '-1 days'), NULL, 'Dr. Aquino', 'A', 'For pain'),
  ('260105', 'MTF500', '500 mg', 'BID', 'PO', date('now', 'localtime', '-1 days'), NULL, 'Dr. Aquino', 'A', 'With meals'),
  ('260107', 'FES325', '325 mg', 'OD', 'PO', date('now', 'localtime', '-1 days'), NULL, 'Dr. Castillo', 'A', '');

INSERT INTO tbUnitDose (IdNum, DrugCode, DosageID, Quantity, ScheduledAt, StationID, PreparedBy, Status) VALUES
  ('260101', 'CTX1G', 'Q8H', 1, datetime('now', 'localtime', '-1 days', 'start of day', '+6 hours'), 'NS3', 'pharm.cruz', 'G'),
  ('260101', 'CTX1G', 'Q8H', 1, datetime('now', 'localtime', '-1 days', 'start of day', '+14 hours'), 'NS3', 'pharm.cruz', 'G'),
  ('260101', 'CTX1G', 'Q8H', 1, datetime('now', 'localtime', '-1 days', 'start of day', '+22 hours'), 'NS3', 'pharm.cruz', 'G'),
  ('260101', 'CTX1G', 'Q8H', 1, datetime('now', 'localtime', 'start of day', '+6 hours'), 'NS3', 'pharm.cruz', 'G'),
  ('260101', 'CTX1G', 'Q8H', 1, datetime('now', 'localtime', 'start of day', '+14 hours'), 'NS3', 'pharm.cruz', 'S'),
  ('260101', 'AML5', 'OD', 1, datetime('now', 'localtime', 'start of day', '+8 hours'), 'NS3', 'pharm.cruz', 'G'),
  ('260102', 'OME40I', 'OD', 1, datetime('now', 'localtime', 'start of day', '+6 hours'), 'NS2', 'pharm.ong', 'G'),
  ('260102', 'MET500I', 'Q8H', 1, datetime('now', 'localtime', 'start of day', '+6 hours'), 'NS2', 'pharm.ong', 'G'),
  ('260102', 'MET500I', 'Q8H', 1, datetime('now', 'localtime', 'start of day', '+14 hours'), 'NS2', 'pharm.ong', 'S'),
  ('260103', 'AMX250S', 'TID', 0.1, datetime('now', 'localtime', 'start of day', '+8 hours'), 'NS4', 'pharm.ong', 'G'),
  ('260103', 'AMX250S', 'TID', 0.1, datetime('now', 'localtime', 'start of day', '+14 hours'), 'NS4', 'pharm.ong', 'H'),
  ('260105', 'CEF750', 'Q8H', 1, datetime('now', 'localtime', 'start of day', '+6 hours'), 'NS3', 'pharm.cruz', 'G'),
  ('260105', 'TRA50', 'Q8H', 1, datetime('now', 'localtime', 'start of day', '+6 hours'), 'NS3', 'pharm.cruz', 'R');

------------------------------------------------------------------------------
-- Postings and charge slips
------------------------------------------------------------------------------

-- The stock card of the last days: issues to patients (pharmacy 'PH',
-- supply room 'CS'), a return on a credit memo, cash sales at the
-- outpatient pharmacy, and a transfer from the warehouse. The reference
-- numbers lie below the current counters.
WITH v (SummaryCode, HospNum, IdNum, DrugCode, Age, RevenueID, RefNum, Quantity, Amount,
          UserID, DosageID, ClinicCode, ItemType, RequestByID, LocationCode, TargetLocationCode,
          RoomID, Remark, RequestNum, InOut, PostOrReturn, CreditMemoNum, DispenserCode,
          CashName, Sequence, Shift, Senior, AcctNum, CashAddress, CashDoctor, Minute) AS (VALUES
    ('PH', '0004512', '260101', 'AMX500', 5, 'PH', 'PH10431', 9, 36.90, 'pharm.cruz', 'TID', 'SUR', 'D', 'rn.santos', '20', 'NS3', '301', '', 'RQ-5101', 'I', 1, '', 3, '', '1', 1, 1, 'AC-260101', '', '', 600),
    ('PH', '0004512', '260101', 'CTX1G', 5, 'PH', 'PH10431', 3, 315.90, 'pharm.cruz', 'Q8H', 'SUR', 'D', 'rn.santos', '20', 'NS3', '301', '', 'RQ-5101', 'I', 1, '', 3, '', '2', 1, 1, 'AC-260101', '', '', 601),
    ('PH', '0004512', '260101', 'AMX500', 4, 'PH', 'PH10431', 6, 24.60, 'pharm.cruz', 'TID', 'SUR', 'D', 'rn.santos', '20', 'NS3', '301', 'Unused after shift to ceftriaxone', '', 'I', -1, 'CM1288', 3, '', '1', 2, 1, 'AC-260101', '', '', 900),
    ('PH', '0004512', '260101', 'CTX1G', 2, 'PH', 'PH10448', 6, 631.80, 'pharm.cruz', 'Q8H', 'SUR', 'D', 'rn.santos', '20', 'NS3', '301', '', 'RQ-5188', 'I', 1, '', 3, '', '1', 1, 1, 'AC-260101', '', '', 610),
    ('PH', '0004512', '260101', 'PCM500', 2, 'PH', 'PH10448', 8, 7.62, 'pharm.cruz', 'Q6H', 'SUR', 'D', 'rn.santos', '20', 'NS3', '301', '', 'RQ-5188', 'I', 1, '', 3, '', '2', 1, 1, 'AC-260101', '', '', 611),
    ('PH', '0004512', '260101', 'AML5', 2, 'PH', 'PH10448', 5, 23.40, 'pharm.cruz', 'OD', 'SUR', 'D', 'rn.santos', '20', 'NS3', '301', '', 'RQ-5188', 'I', 1, '', 3, '', '3', 1, 1, 'AC-260101', '', '', 612),
    ('CS', '0004512', '260101', 'NSS1L', 5, 'CS', 'C4398C', 3, 234.90, 'csr.diaz', 'Q8H', 'SUR', 'S', 'rn.santos', '30', 'NS3', '301', '', 'RQ-5102', 'I', 1, '', 5, '', '1', 1, 1, 'AC-260101', '', '', 620),
    ('CS', '0004512', '260101', 'IVC20', 5, 'CS', 'C4398C', 1, 57.00, 'csr.diaz', '', 'SUR', 'S', 'rn.santos', '30', 'NS3', '301', '', 'RQ-5102', 'I', 1, '', 5, '', '2', 1, 1, 'AC-260101', '', '', 621),
    ('PH', '0007789', '260102', 'OME40I', 3, 'PH', 'PH10440', 3, 486.00, 'pharm.ong', 'OD', 'IM', 'D', 'rn.garcia', '20', 'NS2', '215', '', 'RQ-5140', 'I', 1, '', 4, '', '1', 2, 0, 'AC-260102', '', '', 1000),
    ('PH', '0007789', '260102', 'MET500I', 3, 'PH', 'PH10440', 6, 445.50, 'pharm.ong', 'Q8H', 'IM', 'D', 'rn.garcia', '20', 'NS2', '215', '', 'RQ-5140', 'I', 1, '', 4, '', '2', 2, 0, 'AC-260102', '', '', 1001),
    ('CS', '0007789', '260102', 'SYR5', 3, 'CS', 'C4402C', 6, 36.54, 'csr.diaz', '', 'IM', 'S', 'rn.garcia', '30', 'NS2', '215', '', 'RQ-5141', 'I', 1, '', 5, '', '1', 2, 0, 'AC-260102', '', '', 1010),
    ('PH', '0011020', '260103', 'AMX250S', 2, 'PH', 'PH10445', 1, 84.50, 'pharm.ong', 'TID', 'PED', 'D', 'rn.flores', '20', 'NS4', 'P-08', '', 'RQ-5170', 'I', 1, '', 4, '', '1', 3, 0, 'AC-260103', '', '', 1290),
    ('PH', '0011020', '260103', 'PCM250S', 2, 'PH', 'PH10445', 1, 44.80, 'pharm.ong', 'Q6H', 'PED', 'D', 'rn.flores', '20', 'NS4', 'P-08', '', 'RQ-5170', 'I', 1, '', 4, '', '2', 3, 0, 'AC-260103', '', '', 1291),
    ('PH', '0002231', '260104', 'LOS50', 0, 'PH', 'PH8819', 30, 255.00, 'pharm.lim', 'OD', 'OPD', 'D', '', '21', '', '', 'Senior citizen discount applied', '', 'O', 1, '', 6, 'Lourdes Garcia', '1', 1, 1, '', 'Quezon City', 'Dr. Ramos', 540),
    ('PH', '0002231', '260104', 'AML10', 0, 'PH', 'PH8819', 30, 210.00, 'pharm.lim', 'OD', 'OPD', 'D', '', '21', '', '', 'Senior citizen discount applied', '', 'O', 1, '', 6, 'Lourdes Garcia', '2', 1, 1, '', 'Quezon City', 'Dr. Ramos', 541),
    ('PH', '0019904', '260106', 'MON10', 0, 'PH', 'PH8820', 14, 365.75, 'pharm.lim', 'OD', 'OPD', 'D', '', '21', '', '', '', '', 'O', 1, '', 6, 'Grace Tan', '1', 1, 0, '', 'Pasig City', 'Dr. Lim', 600),
    ('PH', '0015567', '260105', 'CEF750', 1, 'PH', 'PH10452', 3, 370.50, 'pharm.cruz', 'Q8H', 'SUR', 'D', 'rn.santos', '20', 'NS3', '305', '', 'RQ-5201', 'I', 1, '', 3, '', '1', 1, 0, 'AC-260105', '', '', 480),
    ('PH', '0015567', '260105', 'TRA50', 1, 'PH', 'PH10452', 6, 67.50, 'pharm.cruz', 'Q8H', 'SUR', 'D', 'rn.santos', '20', 'NS3', '305', '', 'RQ-5201', 'I', 1, '', 3, '', '2', 1, 0, 'AC-260105', '', '', 481),
    ('CS', '0015567', '260105', 'GAU4', 1, 'CS', 'C4407C', 2, 130.50, 'csr.diaz', '', 'SUR', 'S', 'rn.santos', '30', 'NS3', '305', '', 'RQ-5202', 'I', 1, '', 5, '', '1', 1, 0, 'AC-260105', '', '', 490),
    ('PH', '', '', 'ATV20', 3, 'PH', 'TR-0091', 200, 0, 'stock.reyes', '', '', 'D', 'pharm.cruz', '10', '20', '', 'Transfer to the main pharmacy', 'RQ-5150', 'I', 1, '', 0, '', '1', 1, 0, '', '', '', 840)
)
INSERT INTO tbStockCard (Source, SummaryCode, HospNum, IdNum, DrugCode, TransDate, RevenueID, RefNum,
                         Quantity, QuantityRec, Amount, UserID, DosageID, ClinicCode, ItemType,
                         RequestByID, LocationCode, TargetLocationCode, RoomID, Remark, RequestNum,
                         InOut, Communication, PostOrReturn, CreditMemoNum, DispenserCode, CashName,
                         Sequence, ReportDate, Shift, Senior, AcctNum, CashAddress, CashDoctor, PostedAt)
SELECT 'S', SummaryCode, HospNum, IdNum, DrugCode, date('now', 'localtime', printf('-%d days', Age)),
       RevenueID, RefNum, Quantity, Quantity, Amount, UserID, DosageID, ClinicCode, ItemType,
       RequestByID, LocationCode, TargetLocationCode, RoomID, Remark, RequestNum, InOut, 0,
       PostOrReturn, CreditMemoNum, DispenserCode, CashName, Sequence,
       date('now', 'localtime', printf('-%d days', Age)), Shift, Senior, AcctNum, CashAddress,
       CashDoctor, datetime('now', 'localtime', printf('-%d days', Age), 'start of day', printf('+%d minutes', Minute))
  FROM v;

------------------------------------------------------------------------------
-- Requests of the stations
------------------------------------------------------------------------------

-- Waiting at the main pharmacy and the supply room, with one processed and
-- one revoked request of yesterday for the history.
INSERT INTO tbPendingRequest (RefNum, RequestNum, RequestDate, IdNum, HospNum, DrugCode, Quantity,
                              DosageID, RequestByID, StationID, LocationCode, RoomID, RevenueID,
                              InOut, ItemType, Status, QuantityIssued, QuantityReceived, ClosedBy,
                              ClosedAt) VALUES
  ('RF-7001', 'RQ-5230', datetime('now', 'localtime', '-3 hours'), '260101', '0004512', 'CTX1G', 3, 'Q8H', 'rn.santos', 'NS3', '20', '301', 'PH', 'I', 'D', 'P', NULL, NULL, NULL, NULL),
  ('RF-7001', 'RQ-5230', datetime('now', 'localtime', '-3 hours'), '260101', '0004512', 'PCM500', 8, 'Q6H', 'rn.santos', 'NS3', '20', '301', 'PH', 'I', 'D', 'P', NULL, NULL, NULL, NULL),
  ('RF-7002', 'RQ-5231', datetime('now', 'localtime', '-2 hours'), '260105', '0015567', 'CEF750', 3, 'Q8H', 'rn.santos', 'NS3', '20', '305', 'PH', 'I', 'D', 'P', NULL, NULL, NULL, NULL),
  ('RF-7003', 'RQ-5232', datetime('now', 'localtime', '-2 hours'), '260102', '0007789', 'MET500I', 3, 'Q8H', 'rn.garcia', 'NS2', '20', '215', 'PH', 'I', 'D', 'P', NULL, NULL, NULL, NULL),
  ('RF-7003', 'RQ-5232', datetime('now', 'localtime', '-2 hours'), '260102', '0007789', 'OME40I', 1, 'OD', 'rn.garcia', 'NS2', '20', '215', 'PH', 'I', 'D', 'P', NULL, NULL, NULL, NULL),
  ('RF-7004', 'RQ-5233', datetime('now', 'localtime', '-90 minutes'), '260103', '0011020', 'PCM250S', 1, 'Q6H', 'rn.flores', 'NS4', '20', 'P-08', 'PH', 'I', 'D', 'P', NULL, NULL, NULL, NULL),
  ('RF-7005', 'RQ-5234', datetime('now', 'localtime', '-1 hours'), '260101', '0004512', 'NSS1L', 3, 'Q8H', 'rn.santos', 'NS3', '30', '301', 'CS', 'I', 'S', 'P', NULL, NULL, NULL, NULL),
  ('RF-7005', 'RQ-5234', datetime('now', 'localtime', '-1 hours'), '260101', '0004512', 'SYR3', 6, '', 'rn.santos', 'NS3', '30', '301', 'CS', 'I', 'S', 'P', NULL, NULL, NULL, NULL),
  ('RF-7006', 'RQ-5235', datetime('now', 'localtime', '-40 minutes'), '260107', '0020118', 'FES325', 7, 'OD', 'rn.aguilar', 'NS5', '20', '410', 'PH', 'I', 'D', 'P', NULL, NULL, NULL, NULL),
  ('RF-6990', 'RQ-5188', datetime('now', 'localtime', '-2 days'), '260101', '0004512', 'AML5', 5, 'OD', 'rn.santos', 'NS3', '20', '301', 'PH', 'I', 'D', 'D', 5, 5, 'pharm.cruz', datetime('now', 'localtime', '-2 days', '+1 hours')),
  ('RF-6995', 'RQ-5195', datetime('now', 'localtime', '-1 days'), '260102', '0007789', 'PCM300I', 2, 'PRN', 'rn.garcia', 'NS2', '20', '215', 'PH', 'I', 'D', 'R', NULL, NULL, 'pharm.ong', datetime('now', 'localtime', '-1 days', '+2 hours'));
