-- The Inventory database of a hospital pharmacy, for the embedded SQLite
-- provider.
--
-- The component keeps no data of its own: every lookup and posting is a call
-- of one of the procedures in db/procedures.sql, and those read and write the
-- tables below. The tables mirror what a pharmacy keeps on its server: the
-- item master and its reference data, the stock of each item at each stock
-- location, the document counters, the stock card, and the medication
-- records of the patients.
--
-- Conventions
--   * Codes (items, locations, clinics, classifications, patients) are text
--     and compare without regard to letter case, as the server's default
--     collation does. The procedures also ignore trailing blanks of a code,
--     as the server does for fixed-width columns.
--   * Dates are ISO text: 'YYYY-MM-DD', or 'YYYY-MM-DD HH:MM:SS' for a moment.
--     Dates that a client sends inside a posting (transaction date, report
--     date) are kept exactly as sent.
--   * Yes/no columns hold 1 or 0.
--   * Status columns follow what each reader expects: an item's Status is 1
--     (active) or 0; an item classification's is a letter, 'A' active or 'I'
--     inactive; a generic name's is a number, 0 active and 1 withdrawn; a
--     stock row's and a location's is a letter, 'A' active or 'I' inactive.
--
-- Every column that a lookup hands to the component is NOT NULL where the
-- component cannot take a null (it converts stock and price values to
-- numbers and dates and would fail on a null).

-- Stored procedures: name and SQLite SQL with numbered parameters ?1..?n in
-- the order the call text carries its arguments.
CREATE TABLE procedures (
  name TEXT PRIMARY KEY COLLATE NOCASE,
  body TEXT NOT NULL
);

-- Numbered switches read by the component: '88' turns the stock and expiry
-- warnings of the item lookup on, '89' makes the stock lookup send the
-- patient's ID number and the cash flag (the four-argument Drug_Invent).
CREATE TABLE tbInvSwitch (
  IDKey TEXT PRIMARY KEY,
  KeyValue INTEGER,
  Description TEXT NOT NULL DEFAULT ''
);

-- Settings of the procedures themselves.
--   ExpiryWarningDays      stock that expires within this many days is
--                          reported as nearly expiring (default 90)
--   SeniorDiscountPercent  discount on the price of a discountable item for
--                          a senior citizen (default 20)
CREATE TABLE tbInvSetting (
  Name TEXT PRIMARY KEY COLLATE NOCASE,
  Value TEXT NOT NULL,
  Description TEXT NOT NULL DEFAULT ''
);

------------------------------------------------------------------------------
-- Reference data
------------------------------------------------------------------------------

-- Therapeutic classifications of the generic names (ClassificationCode of an
-- item, ClassificationID of a generic name).
CREATE TABLE tbDrugClass (
  ClassificationID INTEGER PRIMARY KEY CHECK (ClassificationID BETWEEN -32768 AND 32767),
  ClassificationName TEXT NOT NULL
);

-- Item classifications of the item master (medicines, IV fluids, supplies,
-- ...). ItemClassType: 'D' drugs, 'S' supplies.
CREATE TABLE tbItemClass (
  ItemClassID TEXT PRIMARY KEY COLLATE NOCASE,
  ItemClassName TEXT NOT NULL,
  ItemClassType TEXT NOT NULL,
  Status TEXT NOT NULL DEFAULT 'A' CHECK (Status IN ('A', 'I'))
);

-- Generic names. The component reads the number as a 16-bit integer.
CREATE TABLE tbGeneric (
  GenericID INTEGER PRIMARY KEY CHECK (GenericID BETWEEN -32768 AND 32767),
  GenericName TEXT NOT NULL,
  ClassificationID INTEGER NOT NULL REFERENCES tbDrugClass (ClassificationID),
  Status INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX tbGeneric_Class ON tbGeneric (ClassificationID);
CREATE INDEX tbGeneric_Name ON tbGeneric (GenericName COLLATE NOCASE);

-- SupplierType: 'D' distributor, 'M' manufacturer, 'I' importer.
CREATE TABLE tbSupplier (
  SupplierCode TEXT PRIMARY KEY COLLATE NOCASE,
  SupplierName TEXT NOT NULL,
  SupplierType TEXT NOT NULL,
  Status INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE tbUnitOfMeasure (
  UnitOfMeasureCode INTEGER PRIMARY KEY CHECK (UnitOfMeasureCode BETWEEN -32768 AND 32767),
  UnitOfMeasure TEXT NOT NULL,
  Status INTEGER NOT NULL DEFAULT 1
);

-- Dosage schedules a prescription or a posting refers to.
CREATE TABLE tbDosage (
  DosageID TEXT PRIMARY KEY COLLATE NOCASE,
  Dosage TEXT NOT NULL,
  TimesPerDay REAL
);

------------------------------------------------------------------------------
-- Locations
------------------------------------------------------------------------------

CREATE TABLE tbClinic (
  ClinicCode TEXT PRIMARY KEY COLLATE NOCASE,
  ClinicName TEXT NOT NULL
);

-- Stock locations (warehouse, pharmacies, supply room) and the nurse
-- stations that request from them. A location belongs to at most one
-- clinic.
CREATE TABLE tbLocation (
  LocationCode TEXT PRIMARY KEY COLLATE NOCASE,
  LocationName TEXT NOT NULL,
  Status TEXT NOT NULL DEFAULT 'A' CHECK (Status IN ('A', 'I')),
  IsDispensingArea INTEGER NOT NULL DEFAULT 0 CHECK (IsDispensingArea IN (0, 1)),
  IsWareHouse INTEGER NOT NULL DEFAULT 0 CHECK (IsWareHouse IN (0, 1)),
  AllowOrder INTEGER NOT NULL DEFAULT 0 CHECK (AllowOrder IN (0, 1)),
  AllowReceive INTEGER NOT NULL DEFAULT 0 CHECK (AllowReceive IN (0, 1)),
  ClinicCode TEXT COLLATE NOCASE REFERENCES tbClinic (ClinicCode)
);
CREATE INDEX tbLocation_Clinic ON tbLocation (ClinicCode);

------------------------------------------------------------------------------
-- Item master and stock
------------------------------------------------------------------------------

-- Category: 'Rx' prescription only, 'OTC' over the counter, 'SUP' supply.
-- OralOrInjectible: 'O' oral, 'I' injectable, 'T' topical, 'N' other
-- (inhaled, devices). Markups, sales tax and VAT are percentages; DownTime
-- is the supplier's lead time in days; SeniorCitizenDiscounted says whether
-- the senior citizens' discount applies to the item.
CREATE TABLE tbDrug (
  DrugCode TEXT PRIMARY KEY COLLATE NOCASE,
  DrugName TEXT NOT NULL,
  Description TEXT NOT NULL DEFAULT '',
  Category TEXT NOT NULL DEFAULT 'Rx',
  GenericCode INTEGER REFERENCES tbGeneric (GenericID),
  ClassificationCode INTEGER REFERENCES tbDrugClass (ClassificationID),
  ItemClassification TEXT NOT NULL COLLATE NOCASE REFERENCES tbItemClass (ItemClassID),
  SupplierCode TEXT COLLATE NOCASE REFERENCES tbSupplier (SupplierCode),
  UnitOfMeasureCode INTEGER REFERENCES tbUnitOfMeasure (UnitOfMeasureCode),
  OralOrInjectible TEXT NOT NULL DEFAULT 'O',
  Packing REAL NOT NULL DEFAULT 1,
  ListCost REAL NOT NULL DEFAULT 0,
  MarkupIn REAL NOT NULL DEFAULT 0,
  MarkupOut REAL NOT NULL DEFAULT 0,
  SalesTax REAL NOT NULL DEFAULT 0,
  VAT REAL NOT NULL DEFAULT 0,
  Freight REAL NOT NULL DEFAULT 0,
  DownTime REAL NOT NULL DEFAULT 0,
  Status INTEGER NOT NULL DEFAULT 1 CHECK (Status IN (0, 1)),
  SeniorCitizenDiscounted INTEGER NOT NULL DEFAULT 1 CHECK (SeniorCitizenDiscounted IN (0, 1)),
  BarCode TEXT NOT NULL DEFAULT ''
);
CREATE INDEX tbDrug_Generic ON tbDrug (GenericCode);
CREATE INDEX tbDrug_ItemClass ON tbDrug (ItemClassification);
CREATE INDEX tbDrug_Class ON tbDrug (ClassificationCode);
CREATE INDEX tbDrug_Supplier ON tbDrug (SupplierCode);
CREATE INDEX tbDrug_BarCode ON tbDrug (BarCode);
CREATE INDEX tbDrug_Name ON tbDrug (DrugName COLLATE NOCASE);
-- The lists name every item they show: the name comes from this index
-- alone, without a probe of the item's row.
CREATE INDEX tbDrug_CodeName ON tbDrug (DrugCode, DrugName);

-- Stock and prices of an item at a location.
--
-- OnHand is what the location holds now; QuantityIn and QuantityOut are the
-- running totals of what came in (receipts, returns) and went out (issues).
-- SellingPriceIn is the inpatient (charge) price, SellingPriceOut the
-- outpatient price. RateA..RateE are the prices of the patients' rate
-- classes (A ward, B private room, C suite, D contracted health plans,
-- E employees); OPRate is the price of a cash sale at the counter. The Mac
-- discount (amount or percent, valid until MacExpiryDate, '' when none) is
-- the discount of the VerOrud programme. Drug_Invent says how a price is
-- chosen for a patient.
CREATE TABLE tbStock (
  LocationCode TEXT NOT NULL COLLATE NOCASE REFERENCES tbLocation (LocationCode),
  DrugCode TEXT NOT NULL COLLATE NOCASE REFERENCES tbDrug (DrugCode),
  ExpiryDate TEXT NOT NULL,
  MarkupIn REAL NOT NULL DEFAULT 0,
  MarkupOut REAL NOT NULL DEFAULT 0,
  Packing REAL NOT NULL DEFAULT 1,
  NetAmount REAL NOT NULL DEFAULT 0,
  QuantityIn REAL NOT NULL DEFAULT 0,
  QuantityOut REAL NOT NULL DEFAULT 0,
  OnHand REAL NOT NULL DEFAULT 0,
  OnOrder REAL NOT NULL DEFAULT 0,
  SellingPriceIn REAL NOT NULL DEFAULT 0,
  SellingPriceOut REAL NOT NULL DEFAULT 0,
  Status TEXT NOT NULL DEFAULT 'A' CHECK (Status IN ('A', 'I')),
  AverageCost REAL NOT NULL DEFAULT 0,
  MinStockLevel REAL NOT NULL DEFAULT 0,
  UnitOfMeasureCode INTEGER NOT NULL DEFAULT 0,
  AdditionalCost REAL NOT NULL DEFAULT 0,
  BarCode TEXT NOT NULL DEFAULT '',
  RateA REAL NOT NULL DEFAULT 0,
  RateB REAL NOT NULL DEFAULT 0,
  RateC REAL NOT NULL DEFAULT 0,
  RateD REAL NOT NULL DEFAULT 0,
  RateE REAL NOT NULL DEFAULT 0,
  OPRate REAL NOT NULL DEFAULT 0,
  MacDiscAmount REAL NOT NULL DEFAULT 0,
  MacDiscPercent REAL NOT NULL DEFAULT 0,
  MacExpiryDate TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (LocationCode, DrugCode)
) WITHOUT ROWID;
CREATE INDEX tbStock_Drug ON tbStock (DrugCode, LocationCode);
CREATE INDEX tbStock_Expiry ON tbStock (LocationCode, ExpiryDate);

-- Document counters: the current number of each of the seven series.
-- SeriesCode is the code Drug_UpdateChargeSlip takes, ColumnName the column
-- Drug_ChargeSlip returns it under.
CREATE TABLE tbDocumentCounter (
  SeriesCode TEXT PRIMARY KEY,
  ColumnName TEXT NOT NULL UNIQUE,
  SeriesName TEXT NOT NULL,
  Counter INTEGER NOT NULL DEFAULT 0,
  UpdatedAt TEXT
);

------------------------------------------------------------------------------
-- Patients
------------------------------------------------------------------------------

-- One row per admission or visit. IdNum is the admission (or visit)
-- number, HospNum the patient's permanent hospital number. PatientType 'I'
-- inpatient, 'O' outpatient. RateClass (A..E, or null) selects the price
-- rate of tbStock; SeniorCitizen 1 gives the senior citizens' discount.
CREATE TABLE tbPatient (
  IdNum TEXT PRIMARY KEY COLLATE NOCASE,
  HospNum TEXT NOT NULL COLLATE NOCASE,
  LastName TEXT NOT NULL,
  FirstName TEXT NOT NULL,
  BirthDate TEXT,
  Sex TEXT CHECK (Sex IN ('M', 'F')),
  PatientType TEXT NOT NULL DEFAULT 'I' CHECK (PatientType IN ('I', 'O')),
  StationID TEXT COLLATE NOCASE REFERENCES tbLocation (LocationCode),
  RoomID TEXT NOT NULL DEFAULT '',
  AttendingPhysician TEXT NOT NULL DEFAULT '',
  AdmissionDate TEXT,
  DischargeDate TEXT,
  SeniorCitizen INTEGER NOT NULL DEFAULT 0 CHECK (SeniorCitizen IN (0, 1)),
  RateClass TEXT CHECK (RateClass IN ('A', 'B', 'C', 'D', 'E')),
  AccountNum TEXT NOT NULL DEFAULT ''
);
CREATE INDEX tbPatient_HospNum ON tbPatient (HospNum);
CREATE INDEX tbPatient_Station ON tbPatient (StationID);

-- Medication profile: what the physician ordered for the patient.
-- Status 'A' active, 'D' discontinued.
CREATE TABLE tbMedicationProfile (
  ProfileID INTEGER PRIMARY KEY,
  IdNum TEXT NOT NULL COLLATE NOCASE REFERENCES tbPatient (IdNum),
  DrugCode TEXT NOT NULL COLLATE NOCASE REFERENCES tbDrug (DrugCode),
  Dose TEXT NOT NULL DEFAULT '',
  DosageID TEXT COLLATE NOCASE REFERENCES tbDosage (DosageID),
  Route TEXT NOT NULL DEFAULT '',
  StartDate TEXT NOT NULL,
  StopDate TEXT,
  Physician TEXT NOT NULL DEFAULT '',
  Status TEXT NOT NULL DEFAULT 'A' CHECK (Status IN ('A', 'D')),
  Remarks TEXT NOT NULL DEFAULT ''
);
CREATE INDEX tbMedicationProfile_Patient ON tbMedicationProfile (IdNum, DrugCode);

CREATE VIEW vwMedicationProfile AS
SELECT mp.ProfileID, mp.IdNum, mp.DrugCode, d.DrugName, d.GenericCode, g.GenericName,
       mp.Dose, mp.DosageID, ds.Dosage, mp.Route, mp.StartDate, mp.StopDate,
       mp.Physician, mp.Status, mp.Remarks
  FROM tbMedicationProfile mp
  JOIN tbDrug d ON d.DrugCode = mp.DrugCode
  LEFT JOIN tbGeneric g ON g.GenericID = d.GenericCode
  LEFT JOIN tbDosage ds ON ds.DosageID = mp.DosageID;

-- Unit doses prepared for the patient, one row per scheduled dose.
-- Status 'S' scheduled, 'G' given, 'H' held, 'R' refused.
CREATE TABLE tbUnitDose (
  UnitDoseID INTEGER PRIMARY KEY,
  IdNum TEXT NOT NULL COLLATE NOCASE REFERENCES tbPatient (IdNum),
  DrugCode TEXT NOT NULL COLLATE NOCASE REFERENCES tbDrug (DrugCode),
  DosageID TEXT COLLATE NOCASE REFERENCES tbDosage (DosageID),
  Quantity REAL NOT NULL,
  ScheduledAt TEXT NOT NULL,
  StationID TEXT COLLATE NOCASE REFERENCES tbLocation (LocationCode),
  PreparedBy TEXT NOT NULL DEFAULT '',
  Status TEXT NOT NULL DEFAULT 'S' CHECK (Status IN ('S', 'G', 'H', 'R'))
);
CREATE INDEX tbUnitDose_Patient ON tbUnitDose (IdNum, ScheduledAt);

------------------------------------------------------------------------------
-- Movements
------------------------------------------------------------------------------

-- Requests of a station (or clinic) for a patient, waiting for the pharmacy
-- (RevenueID 'PH') or the supply room (RevenueID 'CS'). LocationCode is the
-- stock location asked to issue, StationID the requesting station.
-- Status 'P' pending, 'D' processed, 'R' revoked; only 'P' rows are listed.
CREATE TABLE tbPendingRequest (
  RequestID INTEGER PRIMARY KEY,
  RefNum TEXT NOT NULL COLLATE NOCASE,
  RequestNum TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
  RequestDate TEXT NOT NULL,
  IdNum TEXT NOT NULL COLLATE NOCASE,
  HospNum TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
  DrugCode TEXT NOT NULL COLLATE NOCASE REFERENCES tbDrug (DrugCode),
  Quantity REAL NOT NULL,
  DosageID TEXT NOT NULL DEFAULT '',
  RequestByID TEXT NOT NULL DEFAULT '',
  StationID TEXT NOT NULL COLLATE NOCASE,
  LocationCode TEXT NOT NULL COLLATE NOCASE REFERENCES tbLocation (LocationCode),
  RoomID TEXT NOT NULL DEFAULT '',
  RevenueID TEXT NOT NULL DEFAULT 'PH',
  InOut TEXT NOT NULL DEFAULT 'I',
  ItemType TEXT NOT NULL DEFAULT 'D',
  Status TEXT NOT NULL DEFAULT 'P' CHECK (Status IN ('P', 'D', 'R')),
  QuantityIssued REAL,
  QuantityReceived REAL,
  ClosedBy TEXT,
  ClosedAt TEXT,
  UNIQUE (RefNum, DrugCode)
);
CREATE INDEX tbPendingRequest_Patient ON tbPendingRequest (IdNum, Status);
-- The pending list reads only open requests, which stay few however long
-- the history grows.
CREATE INDEX tbPendingRequest_Open ON tbPendingRequest (StationID, IdNum) WHERE Status = 'P';

-- The stock card: every movement of an item, one row per posting, with all
-- the values the posting carried. It is the ledger behind the stock of
-- tbStock, the patients' postings and charge slips, and the issued
-- quantities.
--
-- Source 'S' a stock-card posting (Drug_AddStockCard), 'R' a processed
-- request (Drug_ProcessPending). SummaryCode 'PH' is a pharmacy posting,
-- 'CS' one of the central supply room. PostOrReturn 1 is an issue (stock
-- leaves LocationCode), -1 a return (stock comes back). RefNum is the charge
-- slip number; a row with CashName is a cash sale. The columns carry no
-- foreign keys on purpose: a posting is recorded first and checked after,
-- so that a refused posting is reported with its own message and rolled
-- back as a whole.
CREATE TABLE tbStockCard (
  EntryID INTEGER PRIMARY KEY,
  Source TEXT NOT NULL DEFAULT 'S',
  SummaryCode TEXT COLLATE NOCASE,
  HospNum TEXT COLLATE NOCASE,
  IdNum TEXT COLLATE NOCASE,
  DrugCode TEXT COLLATE NOCASE,
  TransDate TEXT,
  RevenueID TEXT,
  RefNum TEXT COLLATE NOCASE,
  QuantityRequested REAL,
  Quantity REAL,
  QuantityRec REAL,
  Amount REAL,
  UserID TEXT,
  DosageID TEXT,
  ClinicCode TEXT COLLATE NOCASE,
  ItemType TEXT,
  RequestByID TEXT,
  LocationCode TEXT COLLATE NOCASE,
  TargetLocationCode TEXT COLLATE NOCASE,
  RoomID TEXT,
  Remark TEXT,
  RequestNum TEXT,
  InOut TEXT,
  Communication INTEGER,
  PostOrReturn INTEGER,
  CreditMemoNum TEXT,
  DispenserCode INTEGER,
  CashName TEXT,
  Sequence TEXT,
  ReportDate TEXT,
  Shift INTEGER,
  Senior INTEGER,
  AcctNum TEXT,
  CashAddress TEXT,
  CashDoctor TEXT,
  PostedAt TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);
-- A patient's postings of one item, in the order they were posted. It
-- carries the two columns the issued quantity sums, so that the sum reads
-- the index alone and never the table's rows; EntryID before them keeps the
-- sum in posting order, so that a total of fractional quantities rounds as
-- it did. It replaced the (IdNum, DrugCode) index, whose every use it serves.
CREATE INDEX tbStockCard_PatientItemQuantity ON tbStockCard (IdNum, DrugCode, EntryID, PostOrReturn, Quantity);
-- A patient's postings of one ledger (pharmacy or supply room) in the order
-- they were posted, without a sort: the list of a long stay is the
-- patient's whole history.
CREATE INDEX tbStockCard_PatientLedger ON tbStockCard (IdNum, SummaryCode);
CREATE INDEX tbStockCard_PatientSlip ON tbStockCard (IdNum, SummaryCode, RefNum);
CREATE INDEX tbStockCard_RefNum ON tbStockCard (RefNum);
CREATE INDEX tbStockCard_Stock ON tbStockCard (LocationCode, DrugCode);

-- The patient's postings, with the item's name.
CREATE VIEW vwPosting AS
SELECT sc.EntryID, sc.SummaryCode, sc.IdNum, sc.HospNum, sc.RefNum, sc.TransDate,
       sc.DrugCode, d.DrugName, sc.Quantity, sc.PostOrReturn,
       sc.Quantity * sc.PostOrReturn AS NetQuantity, sc.Amount, sc.LocationCode,
       sc.UserID, sc.DosageID, sc.RequestNum, sc.CreditMemoNum, sc.Remark, sc.PostedAt
  FROM tbStockCard sc
  LEFT JOIN tbDrug d ON d.DrugCode = sc.DrugCode;

------------------------------------------------------------------------------
-- Rows every Inventory database starts with
------------------------------------------------------------------------------

INSERT INTO tbInvSwitch (IDKey, KeyValue, Description) VALUES
  ('88', 0, 'Warn of nearly expiring, expired and below-stock items on item lookup'),
  ('89', 0, 'Send the patient''s ID number and the cash flag to the stock lookup');

INSERT INTO tbInvSetting (Name, Value, Description) VALUES
  ('ExpiryWarningDays', '90', 'Stock expiring within this many days is reported as nearly expiring'),
  ('SeniorDiscountPercent', '20', 'Discount in percent for senior citizens on discountable items');

INSERT INTO tbDocumentCounter (SeriesCode, ColumnName, SeriesName, Counter) VALUES
  ('1', 'DispensingChargeSlip', 'Dispensing charge slip', 0),
  ('2', 'MacChargeSlip', 'VerOrud charge slip', 0),
  ('3', 'CashChargeSlip', 'Cash charge slip', 0),
  ('4', 'CreditMemo', 'Credit memo', 0),
  ('5', 'DispensingCSR', 'CSR charge slip', 0),
  ('6', 'CashCSR', 'CSR cash slip', 0),
  ('7', 'AdjustmentCSlip', 'Adjustment slip', 0);
