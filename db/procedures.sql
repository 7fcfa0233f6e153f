-- The stored procedures of the Inventory database.
--
-- Each procedure starts at a line "-- @procedure <name>" and runs to the
-- next such line; everything between, comments included, is its body as
-- stored in the table procedures. A body is SQLite SQL whose parameters
-- ?1..?n are the arguments in the order the call text carries them; an
-- argument the call leaves out is null. The rows of the last statement that
-- returns columns are the procedure's result. A call runs as one unit: when
-- a statement fails, everything the call did is undone. raise_error(text)
-- fails the call with that text; it is how a procedure refuses its input.
--
-- Codes and reference numbers are compared without regard to letter case
-- and trailing blanks, as on the server.
--
-- The posting procedures record the posting first and check the recorded
-- row after. Every value of a posting arrives as text; a numeric column of
-- the stock card turns it into a number only when the whole text is a
-- well-formed number, so the type of the stored value tells a quantity from
-- anything else. A refused posting is undone with the rest of the call.

-- @procedure Drug_Info
-- ?1 item code, ?2 stock location code.
-- The item with its generic name, its supplier's type and its item
-- classification, and stat, the warning for its stock at the location:
--   'E' the stock has expired (its expiry date is before today),
--   'A' it expires within ExpiryWarningDays days (tbInvSetting, default 90),
--   'B' on hand is below the minimum stock level,
--   null otherwise, and when the location holds no stock of the item.
-- GenericCode is the generic number as text.
SELECT d.Category, d.Description, d.DownTime, d.DrugCode, d.DrugName, d.Freight,
       CAST(d.GenericCode AS TEXT) AS GenericCode, g.GenericName, d.ListCost,
       d.MarkupIn, d.MarkupOut, d.Packing, d.SalesTax, d.Status, s.SupplierType, d.VAT,
       d.ClassificationCode, d.SupplierCode, d.OralOrInjectible, d.UnitOfMeasureCode,
       d.ItemClassification, c.ItemClassName AS ItemClassificationName,
       d.SeniorCitizenDiscounted,
       CASE
         WHEN st.DrugCode IS NULL THEN NULL
         WHEN date(st.ExpiryDate) < date('now', 'localtime') THEN 'E'
         WHEN date(st.ExpiryDate) <= date('now', 'localtime', printf('%+d days', w.Days)) THEN 'A'
         WHEN st.OnHand < st.MinStockLevel THEN 'B'
       END AS stat
  FROM tbDrug d
  LEFT JOIN tbGeneric g ON g.GenericID = d.GenericCode
  LEFT JOIN tbSupplier s ON s.SupplierCode = d.SupplierCode
  LEFT JOIN tbItemClass c ON c.ItemClassID = d.ItemClassification
  LEFT JOIN tbStock st ON st.LocationCode = rtrim(?2) AND st.DrugCode = d.DrugCode
  CROSS JOIN (SELECT coalesce((SELECT CAST(Value AS INTEGER) FROM tbInvSetting
                                WHERE Name = 'ExpiryWarningDays'), 90) AS Days) w
 WHERE d.DrugCode = rtrim(?1);

-- @procedure Drug_Invent
-- ?1 stock location code, ?2 item code; in the four-argument form also
-- ?3 the patient's ID number and ?4 the cash flag ('True' or 'False').
-- Stock and prices of the item at the location.
-- The two-argument form returns the stored prices. The four-argument form
-- returns the prices of this sale in SellingPriceIn and SellingPriceOut:
--   * a cash sale ('True', in any letter case) is sold at the counter price
--     OPRate where the stock row has one (else at SellingPriceOut), in and
--     out alike; the patient's rate class does not apply to it;
--   * otherwise a known patient whose rate class is A..E is charged that
--     rate of the stock row (RateA..RateE) as SellingPriceIn, where the
--     rate is above zero;
--   * a known patient who is a senior citizen gets SeniorDiscountPercent
--     (tbInvSetting, default 20) off both prices of an item marked
--     SeniorCitizenDiscounted, cash or not, rounded to two decimals.
-- An empty or unknown ID number is priced as nobody's: the stored prices, or
-- the counter price of a cash sale. The other columns are the same in both
-- forms.
WITH sale AS (
  SELECT st.*,
         coalesce(p.SeniorCitizen, 0) = 1 AND d.SeniorCitizenDiscounted = 1 AS SeniorSale,
         lower(coalesce(?4, '')) = 'true' AS CashSale,
         CASE p.RateClass
           WHEN 'A' THEN st.RateA WHEN 'B' THEN st.RateB WHEN 'C' THEN st.RateC
           WHEN 'D' THEN st.RateD WHEN 'E' THEN st.RateE
         END AS PatientRate
    FROM tbStock st
    JOIN tbDrug d ON d.DrugCode = st.DrugCode
    LEFT JOIN tbPatient p ON p.IdNum = rtrim(?3)
   WHERE st.LocationCode = rtrim(?1) AND st.DrugCode = rtrim(?2)
),
priced AS (
  SELECT sale.*,
         CASE WHEN CashSale THEN CASE WHEN OPRate > 0 THEN OPRate ELSE SellingPriceOut END
              WHEN PatientRate > 0 THEN PatientRate
              ELSE SellingPriceIn
         END AS PriceIn,
         CASE WHEN CashSale AND OPRate > 0 THEN OPRate ELSE SellingPriceOut END AS PriceOut,
         CASE WHEN SeniorSale
              THEN 1 - coalesce((SELECT CAST(Value AS REAL) FROM tbInvSetting
                                  WHERE Name = 'SeniorDiscountPercent'), 20) / 100.0
              ELSE 1
         END AS Factor
    FROM sale
)
SELECT LocationCode, DrugCode, ExpiryDate, MarkupIn, MarkupOut, Packing, NetAmount,
       QuantityIn, QuantityOut, OnHand, OnOrder,
       CASE WHEN Factor = 1 THEN PriceIn ELSE round(PriceIn * Factor, 2) END AS SellingPriceIn,
       CASE WHEN Factor = 1 THEN PriceOut ELSE round(PriceOut * Factor, 2) END AS SellingPriceOut,
       Status, AverageCost, MinStockLevel, UnitOfMeasureCode, AdditionalCost, BarCode,
       RateA, RateB, RateC, RateD, RateE, OPRate, MacDiscAmount, MacDiscPercent, MacExpiryDate
  FROM priced;

-- @procedure Drug_Location
-- ?1 location code. The location; ClinicCode is '' for a location that
-- belongs to no clinic.
SELECT LocationCode, LocationName AS Location, Status, IsDispensingArea, IsWareHouse,
       AllowOrder, AllowReceive, coalesce(ClinicCode, '') AS ClinicCode
  FROM tbLocation
 WHERE LocationCode = rtrim(?1);

-- @procedure Drug_ItemClassInfo
-- ?1 item classification code. Status is 'A' for an active classification.
SELECT ItemClassID, ItemClassName, ItemClassType, Status
  FROM tbItemClass
 WHERE ItemClassID = rtrim(?1);

-- @procedure Drug_GenericInfo
-- ?1 generic number (as text). Status is 0 for an active generic name.
SELECT g.GenericID, g.GenericName, g.ClassificationID, c.ClassificationName, g.Status
  FROM tbGeneric g
  JOIN tbDrugClass c ON c.ClassificationID = g.ClassificationID
 WHERE g.GenericID = ?1;

-- @procedure Drug_ChargeSlip
-- The current number of each of the seven document series, in one row.
SELECT max(CASE ColumnName WHEN 'DispensingChargeSlip' THEN Counter END) AS DispensingChargeSlip,
       max(CASE ColumnName WHEN 'MacChargeSlip' THEN Counter END) AS MacChargeSlip,
       max(CASE ColumnName WHEN 'CashChargeSlip' THEN Counter END) AS CashChargeSlip,
       max(CASE ColumnName WHEN 'CreditMemo' THEN Counter END) AS CreditMemo,
       max(CASE ColumnName WHEN 'DispensingCSR' THEN Counter END) AS DispensingCSR,
       max(CASE ColumnName WHEN 'CashCSR' THEN Counter END) AS CashCSR,
       max(CASE ColumnName WHEN 'AdjustmentCSlip' THEN Counter END) AS AdjustmentCSlip
  FROM tbDocumentCounter;

-- @procedure Drug_UpdateChargeSlip
-- ?1 series code: '1' dispensing charge slip, '2' VerOrud charge slip,
-- '3' cash charge slip, '4' credit memo, '5' CSR charge slip, '6' CSR cash
-- slip, '7' adjustment slip. Advances that one counter by one; any other
-- code is refused.
UPDATE tbDocumentCounter
   SET Counter = Counter + 1, UpdatedAt = datetime('now', 'localtime')
 WHERE SeriesCode = ?1;
SELECT raise_error('Drug_UpdateChargeSlip: unknown series code ' || quote(?1)
                   || '; the series codes are 1 to 7')
 WHERE changes() = 0;

-- @procedure Drug_IssuedMedicine
-- ?1 the patient's ID number, ?2 item code.
-- IssuedQuantity: what was issued to the patient of the item, by the
-- pharmacy and the supply room together, less what was returned; 0 when
-- nothing was.
SELECT coalesce(sum(Quantity * PostOrReturn), 0) AS IssuedQuantity
  FROM tbStockCard
 WHERE IdNum = rtrim(?1) AND DrugCode = rtrim(?2);

-- @procedure Drug_ListProfile
-- ?1 the patient's ID number, ?2 item code ('' for every item).
-- The patient's medication profile: active orders first, newest first.
SELECT ProfileID, IdNum, DrugCode, DrugName, GenericCode, GenericName, Dose, DosageID,
       Dosage, Route, StartDate, StopDate, Physician, Status, Remarks
  FROM vwMedicationProfile
 WHERE IdNum = rtrim(?1) AND (coalesce(rtrim(?2), '') = '' OR DrugCode = rtrim(?2))
 ORDER BY Status, StartDate DESC, ProfileID;

-- @procedure Drug_ListProfileGeneric
-- ?1 the patient's ID number, ?2 generic number.
-- The patient's medication profile for the items of one generic name, in
-- the order of Drug_ListProfile.
SELECT ProfileID, IdNum, DrugCode, DrugName, GenericCode, GenericName, Dose, DosageID,
       Dosage, Route, StartDate, StopDate, Physician, Status, Remarks
  FROM vwMedicationProfile
 WHERE IdNum = rtrim(?1) AND GenericCode = ?2
 ORDER BY Status, StartDate DESC, ProfileID;

-- @procedure Drug_ListUnitDose
-- ?1 the patient's ID number. The patient's unit doses in the order they
-- are scheduled. Status 'S' scheduled, 'G' given, 'H' held, 'R' refused.
SELECT u.UnitDoseID, u.IdNum, u.DrugCode, d.DrugName, u.DosageID, ds.Dosage, u.Quantity,
       u.ScheduledAt, u.StationID, u.PreparedBy, u.Status
  FROM tbUnitDose u
  JOIN tbDrug d ON d.DrugCode = u.DrugCode
  LEFT JOIN tbDosage ds ON ds.DosageID = u.DosageID
 WHERE u.IdNum = rtrim(?1)
 ORDER BY u.ScheduledAt, u.UnitDoseID;

-- @procedure Pharma_ChargeSlip
-- ?1 the patient's ID number, ?2 reference number, ?3 option:
--   1 every pharmacy charge slip of the patient,
--   2 the patient's pharmacy charge slip with reference number ?2.
-- One row per charge slip, oldest first; TotalAmount nets out returns.
-- One arm per option, as in Drug_ListPostedDrugs: the one charge slip is
-- found through the (patient, ledger, reference) index.
SELECT raise_error('Pharma_ChargeSlip: unknown option ' || quote(?3)
                   || '; 1 lists every charge slip, 2 the one of the reference number')
 WHERE CAST(?3 AS TEXT) NOT IN ('1', '2');
SELECT RefNum, TransDate, IdNum, HospNum, LocationCode, ItemCount, TotalAmount, IsCash, CashName,
       UserID
  FROM (SELECT min(EntryID) AS FirstEntry, RefNum, min(TransDate) AS TransDate, IdNum,
               min(HospNum) AS HospNum, min(LocationCode) AS LocationCode, count(*) AS ItemCount,
               round(sum(Amount * PostOrReturn), 2) AS TotalAmount,
               max(coalesce(CashName, '') <> '') AS IsCash, max(coalesce(CashName, '')) AS CashName,
               min(UserID) AS UserID
          FROM tbStockCard
         WHERE CAST(?3 AS TEXT) = '1' AND IdNum = rtrim(?1) AND SummaryCode = 'PH'
         GROUP BY RefNum
        UNION ALL
        SELECT min(EntryID) AS FirstEntry, RefNum, min(TransDate) AS TransDate, IdNum,
               min(HospNum) AS HospNum, min(LocationCode) AS LocationCode, count(*) AS ItemCount,
               round(sum(Amount * PostOrReturn), 2) AS TotalAmount,
               max(coalesce(CashName, '') <> '') AS IsCash, max(coalesce(CashName, '')) AS CashName,
               min(UserID) AS UserID
          FROM tbStockCard
         WHERE CAST(?3 AS TEXT) = '2' AND IdNum = rtrim(?1) AND SummaryCode = 'PH' AND RefNum = rtrim(?2)
         GROUP BY RefNum)
 ORDER BY FirstEntry;

-- @procedure CSR_ChargeSlip
-- ?1 the patient's ID number, ?2 reference number, ?3 option:
--   1 every supply-room charge slip of the patient,
--   2 the patient's supply-room charge slip with reference number ?2.
-- One row per charge slip, oldest first; TotalAmount nets out returns.
SELECT raise_error('CSR_ChargeSlip: unknown option ' || quote(?3)
                   || '; 1 lists every charge slip, 2 the one of the reference number')
 WHERE CAST(?3 AS TEXT) NOT IN ('1', '2');
SELECT RefNum, TransDate, IdNum, HospNum, LocationCode, ItemCount, TotalAmount, IsCash, CashName,
       UserID
  FROM (SELECT min(EntryID) AS FirstEntry, RefNum, min(TransDate) AS TransDate, IdNum,
               min(HospNum) AS HospNum, min(LocationCode) AS LocationCode, count(*) AS ItemCount,
               round(sum(Amount * PostOrReturn), 2) AS TotalAmount,
               max(coalesce(CashName, '') <> '') AS IsCash, max(coalesce(CashName, '')) AS CashName,
               min(UserID) AS UserID
          FROM tbStockCard
         WHERE CAST(?3 AS TEXT) = '1' AND IdNum = rtrim(?1) AND SummaryCode = 'CS'
         GROUP BY RefNum
        UNION ALL
        SELECT min(EntryID) AS FirstEntry, RefNum, min(TransDate) AS TransDate, IdNum,
               min(HospNum) AS HospNum, min(LocationCode) AS LocationCode, count(*) AS ItemCount,
               round(sum(Amount * PostOrReturn), 2) AS TotalAmount,
               max(coalesce(CashName, '') <> '') AS IsCash, max(coalesce(CashName, '')) AS CashName,
               min(UserID) AS UserID
          FROM tbStockCard
         WHERE CAST(?3 AS TEXT) = '2' AND IdNum = rtrim(?1) AND SummaryCode = 'CS' AND RefNum = rtrim(?2)
         GROUP BY RefNum)
 ORDER BY FirstEntry;

-- @procedure Drug_ListPostedDrugs
-- ?1 the patient's ID number, ?2 option, ?3 item code, ?4 reference number.
-- The pharmacy's postings to the patient, in the order they were posted:
--   option 1 every posting,
--   2 the postings of item ?3,
--   3 the postings on reference number ?4,
--   4 the postings of item ?3 on reference number ?4.
-- A return has PostOrReturn -1 and a negative NetQuantity.
-- One arm per option, so that each finds its rows through the index of
-- what it filters on; the option's test holds no column, so SQLite decides
-- it once and the other arms read nothing. The item's arm states how likely
-- its ledger test is (the rows of a patient's item are nearly all of one
-- ledger): on its own guess for that test SQLite sorts the rows by EntryID,
-- which costs as much as reading them, though the (patient, item) index
-- already gives them in that order. SQLite merges ordered arms two at a
-- time, a flat list of four as a tree two merges deep; the three short arms
-- stand in a subquery so that each row of a whole history (a long stay's
-- hundred thousand) passes one merge, not two, about a microsecond a row.
SELECT raise_error('Drug_ListPostedDrugs: unknown option ' || quote(?2)
                   || '; 1 every posting, 2 by item, 3 by reference number, 4 by both')
 WHERE CAST(?2 AS TEXT) NOT IN ('1', '2', '3', '4');
SELECT * FROM (
        SELECT EntryID, RefNum, TransDate, DrugCode, DrugName, Quantity, PostOrReturn, NetQuantity,
               Amount, LocationCode, UserID, DosageID, RequestNum, CreditMemoNum, Remark, PostedAt
          FROM vwPosting
         WHERE CAST(?2 AS TEXT) = '2' AND likelihood(SummaryCode = 'PH', 0.9) AND IdNum = rtrim(?1) AND DrugCode = rtrim(?3)
        UNION ALL
        SELECT EntryID, RefNum, TransDate, DrugCode, DrugName, Quantity, PostOrReturn, NetQuantity,
               Amount, LocationCode, UserID, DosageID, RequestNum, CreditMemoNum, Remark, PostedAt
          FROM vwPosting
         WHERE CAST(?2 AS TEXT) = '3' AND SummaryCode = 'PH' AND IdNum = rtrim(?1) AND RefNum = rtrim(?4)
        UNION ALL
        SELECT EntryID, RefNum, TransDate, DrugCode, DrugName, Quantity, PostOrReturn, NetQuantity,
               Amount, LocationCode, UserID, DosageID, RequestNum, CreditMemoNum, Remark, PostedAt
          FROM vwPosting
         WHERE CAST(?2 AS TEXT) = '4' AND SummaryCode = 'PH' AND IdNum = rtrim(?1) AND DrugCode = rtrim(?3) AND RefNum = rtrim(?4))
UNION ALL
SELECT EntryID, RefNum, TransDate, DrugCode, DrugName, Quantity, PostOrReturn, NetQuantity,
       Amount, LocationCode, UserID, DosageID, RequestNum, CreditMemoNum, Remark, PostedAt
  FROM vwPosting
 WHERE CAST(?2 AS TEXT) = '1' AND SummaryCode = 'PH' AND IdNum = rtrim(?1)
 ORDER BY EntryID;

-- @procedure Drug_ListPostedCSR
-- ?1 the patient's ID number, ?2 option, ?3 item code, ?4 reference number.
-- The supply room's postings to the patient, with the options and the arms
-- of Drug_ListPostedDrugs: 1 every posting, 2 by item, 3 by reference
-- number, 4 by item and reference number.
SELECT raise_error('Drug_ListPostedCSR: unknown option ' || quote(?2)
                   || '; 1 every posting, 2 by item, 3 by reference number, 4 by both')
 WHERE CAST(?2 AS TEXT) NOT IN ('1', '2', '3', '4');
SELECT * FROM (
        SELECT EntryID, RefNum, TransDate, DrugCode, DrugName, Quantity, PostOrReturn, NetQuantity,
               Amount, LocationCode, UserID, DosageID, RequestNum, CreditMemoNum, Remark, PostedAt
          FROM vwPosting
         WHERE CAST(?2 AS TEXT) = '2' AND likelihood(SummaryCode = 'CS', 0.9) AND IdNum = rtrim(?1) AND DrugCode = rtrim(?3)
        UNION ALL
        SELECT EntryID, RefNum, TransDate, DrugCode, DrugName, Quantity, PostOrReturn, NetQuantity,
               Amount, LocationCode, UserID, DosageID, RequestNum, CreditMemoNum, Remark, PostedAt
          FROM vwPosting
         WHERE CAST(?2 AS TEXT) = '3' AND SummaryCode = 'CS' AND IdNum = rtrim(?1) AND RefNum = rtrim(?4)
        UNION ALL
        SELECT EntryID, RefNum, TransDate, DrugCode, DrugName, Quantity, PostOrReturn, NetQuantity,
               Amount, LocationCode, UserID, DosageID, RequestNum, CreditMemoNum, Remark, PostedAt
          FROM vwPosting
         WHERE CAST(?2 AS TEXT) = '4' AND SummaryCode = 'CS' AND IdNum = rtrim(?1) AND DrugCode = rtrim(?3) AND RefNum = rtrim(?4))
UNION ALL
SELECT EntryID, RefNum, TransDate, DrugCode, DrugName, Quantity, PostOrReturn, NetQuantity,
       Amount, LocationCode, UserID, DosageID, RequestNum, CreditMemoNum, Remark, PostedAt
  FROM vwPosting
 WHERE CAST(?2 AS TEXT) = '1' AND SummaryCode = 'CS' AND IdNum = rtrim(?1)
 ORDER BY EntryID;

-- @procedure Drug_ListPendingRequestsByStation
-- ?1 the patient's ID number, ?2 in/out code ('I' inpatient, 'O'
-- outpatient), ?3 revenue code ('PH' pharmacy, 'CS' supply room),
-- ?4 requesting station. An empty (or missing) argument matches every
-- value. The requests still waiting to be processed, oldest first.
-- The requests are found by the patient when one is given, else by the
-- station, and only then among every open request: an "empty or equal"
-- test of a column would keep SQLite from using its index. The found
-- requests drive the join (CROSS JOIN keeps that order).
SELECT r.RefNum, r.RequestNum, r.RequestDate, r.IdNum, r.HospNum,
       coalesce(p.LastName || ', ' || p.FirstName, '') AS PatientName,
       r.StationID, r.RoomID, r.DrugCode, d.DrugName, r.Quantity, r.DosageID,
       r.RequestByID, r.LocationCode, r.RevenueID, r.InOut, r.ItemType
  FROM (SELECT RequestID FROM tbPendingRequest
         WHERE coalesce(rtrim(?1), '') <> '' AND IdNum = rtrim(?1) AND Status = 'P'
        UNION ALL
        SELECT RequestID FROM tbPendingRequest INDEXED BY tbPendingRequest_Open
         WHERE coalesce(rtrim(?1), '') = '' AND coalesce(rtrim(?4), '') <> ''
           AND StationID = rtrim(?4) AND Status = 'P'
        UNION ALL
        SELECT RequestID FROM tbPendingRequest INDEXED BY tbPendingRequest_Open
         WHERE coalesce(rtrim(?1), '') = '' AND coalesce(rtrim(?4), '') = '' AND Status = 'P') k
  CROSS JOIN tbPendingRequest r ON r.RequestID = k.RequestID
  JOIN tbDrug d ON d.DrugCode = r.DrugCode
  LEFT JOIN tbPatient p ON p.IdNum = r.IdNum
 WHERE r.Status = 'P'
   AND (coalesce(rtrim(?1), '') = '' OR r.IdNum = rtrim(?1))
   AND (coalesce(rtrim(?2), '') = '' OR r.InOut = rtrim(?2) COLLATE NOCASE)
   AND (coalesce(rtrim(?3), '') = '' OR r.RevenueID = rtrim(?3) COLLATE NOCASE)
   AND (coalesce(rtrim(?4), '') = '' OR r.StationID = rtrim(?4))
 ORDER BY r.RequestDate, r.RequestID;

-- @procedure Drug_ProcessPending
-- 20 values as text: ?1 summary code ('PH' pharmacy, 'CS' supply room),
-- ?2 hospital number, ?3 ID number, ?4 item code, ?5 transaction date,
-- ?6 revenue code, ?7 reference number of the request, ?8 quantity
-- requested, ?9 quantity issued, ?10 quantity received, ?11 amount,
-- ?12 user, ?13 dosage, ?14 clinic, ?15 item type ('D' drug, 'S' supply),
-- ?16 requested by, ?17 issuing stock location, ?18 target location (the
-- requesting station), ?19 room, ?20 request number.
-- Issues the quantity issued of the item from the stock location: records
-- it on the stock card (as an issue to the patient, on the request's
-- reference number), lowers on hand at the location, and closes the pending
-- request of that reference number and item, which then leaves the pending
-- list. Refused, with nothing changed: no pending request of that reference
-- number and item, a request of another patient (its ID number, or its
-- hospital number where it holds one) or of another station than the target
-- location, an unknown item, stock location or target location, a location
-- that holds no stock of the item, a quantity or amount that is not a
-- number or lies outside what a money column holds on the server
-- (±922337203685477.5807), a negative quantity issued, more than is on
-- hand, and a stock whose totals would leave that range.
INSERT INTO tbStockCard (Source, SummaryCode, HospNum, IdNum, DrugCode, TransDate, RevenueID,
                         RefNum, QuantityRequested, Quantity, QuantityRec, Amount, UserID,
                         DosageID, ClinicCode, ItemType, RequestByID, LocationCode,
                         TargetLocationCode, RoomID, RequestNum, PostOrReturn)
VALUES ('R', ?1, ?2, rtrim(?3), rtrim(?4), ?5, ?6, rtrim(?7), ?8, ?9, ?10, ?11, ?12, ?13,
        rtrim(?14), ?15, ?16, rtrim(?17), rtrim(?18), ?19, ?20, 1);
SELECT raise_error('Drug_ProcessPending: ' || Problem) FROM (
  SELECT CASE
    WHEN NOT EXISTS (SELECT 1 FROM tbDrug d WHERE d.DrugCode = e.DrugCode)
      THEN 'unknown item code ' || quote(?4)
    WHEN NOT EXISTS (SELECT 1 FROM tbLocation l WHERE l.LocationCode = e.LocationCode)
      THEN 'unknown stock location ' || quote(?17)
    WHEN coalesce(e.TargetLocationCode, '') <> ''
         AND NOT EXISTS (SELECT 1 FROM tbLocation l WHERE l.LocationCode = e.TargetLocationCode)
      THEN 'unknown target location ' || quote(?18)
    WHEN NOT EXISTS (SELECT 1 FROM tbPendingRequest r
                      WHERE r.RefNum = e.RefNum AND r.DrugCode = e.DrugCode AND r.Status = 'P')
      THEN 'no pending request ' || quote(?7) || ' for item ' || quote(?4)
    WHEN rtrim(r.IdNum) <> rtrim(e.IdNum) COLLATE NOCASE
      THEN 'pending request ' || quote(?7) || ' for item ' || quote(?4) || ' is not for ID number ' || quote(?3)
    WHEN rtrim(r.HospNum) <> '' AND rtrim(r.HospNum) <> rtrim(coalesce(e.HospNum, '')) COLLATE NOCASE
      THEN 'pending request ' || quote(?7) || ' for item ' || quote(?4) || ' is not for hospital number '
           || quote(?2)
    WHEN rtrim(r.StationID) <> '' AND rtrim(r.StationID) <> coalesce(e.TargetLocationCode, '') COLLATE NOCASE
      THEN 'pending request ' || quote(?7) || ' for item ' || quote(?4) || ' is not from station ' || quote(?18)
    WHEN typeof(e.QuantityRequested) NOT IN ('integer', 'real')
      THEN 'the quantity requested is not a number: ' || quote(?8)
    WHEN typeof(e.Quantity) NOT IN ('integer', 'real')
      THEN 'the quantity issued is not a number: ' || quote(?9)
    WHEN typeof(e.QuantityRec) NOT IN ('integer', 'real')
      THEN 'the quantity received is not a number: ' || quote(?10)
    WHEN typeof(e.Amount) NOT IN ('integer', 'real')
      THEN 'the amount is not a number: ' || quote(?11)
    WHEN NOT abs(e.QuantityRequested) <= 922337203685477.5807
      THEN 'the quantity requested is out of range: ' || quote(?8)
    WHEN NOT abs(e.Quantity) <= 922337203685477.5807
      THEN 'the quantity issued is out of range: ' || quote(?9)
    WHEN NOT abs(e.QuantityRec) <= 922337203685477.5807
      THEN 'the quantity received is out of range: ' || quote(?10)
    WHEN NOT abs(e.Amount) <= 922337203685477.5807
      THEN 'the amount is out of range: ' || quote(?11)
    WHEN e.Quantity < 0
      THEN 'the quantity issued must not be negative: ' || quote(?9)
    WHEN st.DrugCode IS NULL
      THEN 'item ' || quote(?4) || ' is not stocked at location ' || quote(?17)
    WHEN st.OnHand < e.Quantity
      THEN printf('not enough stock of %s at location %s: %g on hand, %g to issue',
                  quote(?4), quote(?17), st.OnHand, e.Quantity)
    WHEN NOT (abs(st.QuantityOut + e.Quantity) <= 922337203685477.5807
              AND abs((st.OnHand - e.Quantity) * st.AverageCost) <= 922337203685477.5807)
      THEN printf('the stock of %s at location %s would leave the range it can hold', quote(?4), quote(?17))
  END AS Problem
  FROM tbStockCard e
  LEFT JOIN tbStock st ON st.LocationCode = e.LocationCode AND st.DrugCode = e.DrugCode
  LEFT JOIN tbPendingRequest r ON r.RefNum = e.RefNum AND r.DrugCode = e.DrugCode AND r.Status = 'P'
 WHERE e.EntryID = last_insert_rowid()
) WHERE Problem IS NOT NULL;
UPDATE tbStock
   SET OnHand = OnHand - e.Quantity,
       QuantityOut = QuantityOut + e.Quantity,
       NetAmount = round((OnHand - e.Quantity) * AverageCost, 2)
  FROM (SELECT LocationCode, DrugCode, Quantity FROM tbStockCard
         WHERE EntryID = last_insert_rowid()) AS e
 WHERE tbStock.LocationCode = e.LocationCode AND tbStock.DrugCode = e.DrugCode;
UPDATE tbPendingRequest
   SET Status = 'D', QuantityIssued = e.Quantity, QuantityReceived = e.QuantityRec,
       ClosedBy = e.UserID, ClosedAt = datetime('now', 'localtime')
  FROM (SELECT RefNum, DrugCode, Quantity, QuantityRec, UserID FROM tbStockCard
         WHERE EntryID = last_insert_rowid()) AS e
 WHERE tbPendingRequest.RefNum = e.RefNum AND tbPendingRequest.DrugCode = e.DrugCode
   AND tbPendingRequest.Status = 'P';

-- @procedure Drug_RevokePending
-- ?1 reference number of the request, ?2 user.
-- Revokes every item still pending on the reference number: they leave the
-- pending list, and the user and time are recorded. A reference number with
-- nothing pending is refused.
UPDATE tbPendingRequest
   SET Status = 'R', ClosedBy = coalesce(?2, ''), ClosedAt = datetime('now', 'localtime')
 WHERE RefNum = rtrim(?1) AND Status = 'P';
SELECT raise_error('Drug_RevokePending: no pending request ' || quote(?1))
 WHERE changes() = 0;

-- @procedure Drug_AddStockCard
-- 33 values as text: ?1 summary code ('PH' pharmacy, 'CS' supply room),
-- ?2 hospital number, ?3 ID number, ?4 item code, ?5 transaction date,
-- ?6 revenue code, ?7 reference (charge slip) number, ?8 quantity,
-- ?9 quantity received, ?10 amount, ?11 user, ?12 dosage, ?13 clinic,
-- ?14 item type ('D' drug, 'S' supply), ?15 requested by, ?16 stock
-- location, ?17 target location, ?18 room, ?19 remark, ?20 request number,
-- ?21 in/out ('I' inpatient, 'O' outpatient), ?22 communication code,
-- ?23 post-or-return code (1 issue, -1 return), ?24 credit memo number,
-- ?25 dispenser code, ?26 cash buyer's name, ?27 sequence, ?28 report date,
-- ?29 shift, ?30 senior citizen (1 yes, 0 no), ?31 account number,
-- ?32 cash buyer's address, ?33 cash buyer's doctor.
-- Records the entry on the stock card and moves the stock of the item at
-- the stock location by the quantity: an issue lowers on hand (and adds to
-- QuantityOut), a return raises it (and adds to QuantityIn). Refused, with
-- nothing changed: an unknown item, stock location or target location, a
-- location that holds no stock of the item, a quantity or amount that is not
-- a number or lies outside what a money column holds on the server
-- (±922337203685477.5807), a code that is not a whole number, a negative
-- quantity, a post-or-return code other than 1 and -1, an issue of more than
-- is on hand, and a stock whose totals would leave that range.
INSERT INTO tbStockCard (Source, SummaryCode, HospNum, IdNum, DrugCode, TransDate, RevenueID,
                         RefNum, Quantity, QuantityRec, Amount, UserID, DosageID, ClinicCode,
                         ItemType, RequestByID, LocationCode, TargetLocationCode, RoomID,
                         Remark, RequestNum, InOut, Communication, PostOrReturn, CreditMemoNum,
                         DispenserCode, CashName, Sequence, ReportDate, Shift, Senior,
                         AcctNum, CashAddress, CashDoctor)
VALUES ('S', ?1, ?2, rtrim(?3), rtrim(?4), ?5, ?6, rtrim(?7), ?8, ?9, ?10, ?11, ?12,
        rtrim(?13), ?14, ?15, rtrim(?16), rtrim(?17), ?18, ?19, ?20, ?21, ?22, ?23, ?24,
        ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32, ?33);
SELECT raise_error('Drug_AddStockCard: ' || Problem) FROM (
  SELECT CASE
    WHEN NOT EXISTS (SELECT 1 FROM tbDrug d WHERE d.DrugCode = e.DrugCode)
      THEN 'unknown item code ' || quote(?4)
    WHEN NOT EXISTS (SELECT 1 FROM tbLocation l WHERE l.LocationCode = e.LocationCode)
      THEN 'unknown stock location ' || quote(?16)
    WHEN coalesce(e.TargetLocationCode, '') <> ''
         AND NOT EXISTS (SELECT 1 FROM tbLocation l WHERE l.LocationCode = e.TargetLocationCode)
      THEN 'unknown target location ' || quote(?17)
    WHEN typeof(e.Quantity) NOT IN ('integer', 'real')
      THEN 'the quantity is not a number: ' || quote(?8)
    WHEN typeof(e.QuantityRec) NOT IN ('integer', 'real')
      THEN 'the quantity received is not a number: ' || quote(?9)
    WHEN typeof(e.Amount) NOT IN ('integer', 'real')
      THEN 'the amount is not a number: ' || quote(?10)
    WHEN typeof(e.Communication) <> 'integer'
      THEN 'the communication code is not a whole number: ' || quote(?22)
    WHEN typeof(e.PostOrReturn) <> 'integer' OR e.PostOrReturn NOT IN (1, -1)
      THEN 'the post-or-return code must be 1 (issue) or -1 (return): ' || quote(?23)
    WHEN typeof(e.DispenserCode) <> 'integer'
      THEN 'the dispenser code is not a whole number: ' || quote(?25)
    WHEN typeof(e.Shift) <> 'integer'
      THEN 'the shift is not a whole number: ' || quote(?29)
    WHEN typeof(e.Senior) <> 'integer'
      THEN 'the senior citizen code is not a whole number: ' || quote(?30)
    WHEN NOT abs(e.Quantity) <= 922337203685477.5807
      THEN 'the quantity is out of range: ' || quote(?8)
    WHEN NOT abs(e.QuantityRec) <= 922337203685477.5807
      THEN 'the quantity received is out of range: ' || quote(?9)
    WHEN NOT abs(e.Amount) <= 922337203685477.5807
      THEN 'the amount is out of range: ' || quote(?10)
    WHEN e.Quantity < 0
      THEN 'the quantity must not be negative (a return is posted with the post-or-return code -1): '
           || quote(?8)
    WHEN st.DrugCode IS NULL
      THEN 'item ' || quote(?4) || ' is not stocked at location ' || quote(?16)
    WHEN e.PostOrReturn = 1 AND st.OnHand < e.Quantity
      THEN printf('not enough stock of %s at location %s: %g on hand, %g to issue',
                  quote(?4), quote(?16), st.OnHand, e.Quantity)
    WHEN NOT (abs(st.OnHand - e.PostOrReturn * e.Quantity) <= 922337203685477.5807
              AND abs(st.QuantityIn + e.Quantity) <= 922337203685477.5807
              AND abs(st.QuantityOut + e.Quantity) <= 922337203685477.5807
              AND abs((st.OnHand - e.PostOrReturn * e.Quantity) * st.AverageCost) <= 922337203685477.5807)
      THEN printf('the stock of %s at location %s would leave the range it can hold', quote(?4), quote(?16))
  END AS Problem
  FROM tbStockCard e
  LEFT JOIN tbStock st ON st.LocationCode = e.LocationCode AND st.DrugCode = e.DrugCode
 WHERE e.EntryID = last_insert_rowid()
) WHERE Problem IS NOT NULL;
UPDATE tbStock
   SET OnHand = OnHand - e.PostOrReturn * e.Quantity,
       QuantityOut = QuantityOut + CASE WHEN e.PostOrReturn = 1 THEN e.Quantity ELSE 0 END,
       QuantityIn = QuantityIn + CASE WHEN e.PostOrReturn = -1 THEN e.Quantity ELSE 0 END,
       NetAmount = round((OnHand - e.PostOrReturn * e.Quantity) * AverageCost, 2)
  FROM (SELECT LocationCode, DrugCode, Quantity, PostOrReturn FROM tbStockCard
         WHERE EntryID = last_insert_rowid()) AS e
 WHERE tbStock.LocationCode = e.LocationCode AND tbStock.DrugCode = e.DrugCode;
