-- The procedure bodies that a database made by 1.0.0 holds where 1.1.0
-- changed them, byte for byte as 1.0.0 stored them in its procedures table.
-- A test makes such a database from the demo database by writing them back.

UPDATE procedures SET body = '-- ?1 the patient''s ID number, ?2 reference number, ?3 option:
--   1 every supply-room charge slip of the patient,
--   2 the patient''s supply-room charge slip with reference number ?2.
-- One row per charge slip, oldest first; TotalAmount nets out returns.
SELECT raise_error(''CSR_ChargeSlip: unknown option '' || quote(?3)
                   || ''; 1 lists every charge slip, 2 the one of the reference number'')
 WHERE CAST(?3 AS TEXT) NOT IN (''1'', ''2'');
SELECT RefNum, min(TransDate) AS TransDate, IdNum, min(HospNum) AS HospNum,
       min(LocationCode) AS LocationCode, count(*) AS ItemCount,
       round(sum(Amount * PostOrReturn), 2) AS TotalAmount,
       max(coalesce(CashName, '''') <> '''') AS IsCash, max(coalesce(CashName, '''')) AS CashName,
       min(UserID) AS UserID
  FROM tbStockCard
 WHERE IdNum = rtrim(?1) AND SummaryCode = ''CS''
   AND (CAST(?3 AS TEXT) = ''1'' OR RefNum = rtrim(?2))
 GROUP BY RefNum
 ORDER BY min(EntryID);
'
 WHERE name = 'CSR_ChargeSlip';

UPDATE procedures SET body = '-- 33 values as text: ?1 summary code (''PH'' pharmacy, ''CS'' supply room),
-- ?2 hospital number, ?3 ID number, ?4 item code, ?5 transaction date,
-- ?6 revenue code, ?7 reference (charge slip) number, ?8 quantity,
-- ?9 quantity received, ?10 amount, ?11 user, ?12 dosage, ?13 clinic,
-- ?14 item type (''D'' drug, ''S'' supply), ?15 requested by, ?16 stock
-- location, ?17 target location, ?18 room, ?19 remark, ?20 request number,
-- ?21 in/out (''I'' inpatient, ''O'' outpatient), ?22 communication code,
-- ?23 post-or-return code (1 issue, -1 return), ?24 credit memo number,
-- ?25 dispenser code, ?26 cash buyer''s name, ?27 sequence, ?28 report date,
-- ?29 shift, ?30 senior citizen (1 yes, 0 no), ?31 account number,
-- ?32 cash buyer''s address, ?33 cash buyer''s doctor.
-- Records the entry on the stock card and moves the stock of the item at
-- the stock location by the quantity: an issue lowers on hand (and adds to
-- QuantityOut), a return raises it (and adds to QuantityIn). Refused, with
-- nothing changed: an unknown item, stock location or target location, a
-- location that holds no stock of the item, a quantity or amount that is not
-- a number, a code that is not a whole number, a negative quantity, a
-- post-or-return code other than 1 and -1, and an issue of more than is on
-- hand.
INSERT INTO tbStockCard (Source, SummaryCode, HospNum, IdNum, DrugCode, TransDate, RevenueID,
                         RefNum, Quantity, QuantityRec, Amount, UserID, DosageID, ClinicCode,
                         ItemType, RequestByID, LocationCode, TargetLocationCode, RoomID,
                         Remark, RequestNum, InOut, Communication, PostOrReturn, CreditMemoNum,
                         DispenserCode, CashName, Sequence, ReportDate, Shift, Senior,
                         AcctNum, CashAddress, CashDoctor)
VALUES (''S'', ?1, ?2, rtrim(?3), rtrim(?4), ?5, ?6, rtrim(?7), ?8, ?9, ?10, ?11, ?12,
        rtrim(?13), ?14, ?15, rtrim(?16), rtrim(?17), ?18, ?19, ?20, ?21, ?22, ?23, ?24,
        ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32, ?33);
SELECT raise_error(''Drug_AddStockCard: '' || Problem) FROM (
  SELECT CASE
    WHEN NOT EXISTS (SELECT 1 FROM tbDrug d WHERE d.DrugCode = e.DrugCode)
      THEN ''unknown item code '' || quote(?4)
    WHEN NOT EXISTS (SELECT 1 FROM tbLocation l WHERE l.LocationCode = e.LocationCode)
      THEN ''unknown stock location '' || quote(?16)
    WHEN coalesce(e.TargetLocationCode, '''') <> ''''
         AND NOT EXISTS (SELECT 1 FROM tbLocation l WHERE l.LocationCode = e.TargetLocationCode)
      THEN ''unknown target location '' || quote(?17)
    WHEN typeof(e.Quantity) NOT IN (''integer'', ''real'')
      THEN ''the quantity is not a number: '' || quote(?8)
    WHEN typeof(e.QuantityRec) NOT IN (''integer'', ''real'')
      THEN ''the quantity received is not a number: '' || quote(?9)
    WHEN typeof(e.Amount) NOT IN (''integer'', ''real'')
      THEN ''the amount is not a number: '' || quote(?10)
    WHEN typeof(e.Communication) <> ''integer''
      THEN ''the communication code is not a whole number: '' || quote(?22)
    WHEN typeof(e.PostOrReturn) <> ''integer'' OR e.PostOrReturn NOT IN (1, -1)
      THEN ''the post-or-return code must be 1 (issue) or -1 (return): '' || quote(?23)
    WHEN typeof(e.DispenserCode) <> ''integer''
      THEN ''the dispenser code is not a whole number: '' || quote(?25)
    WHEN typeof(e.Shift) <> ''integer''
      THEN ''the shift is not a whole number: '' || quote(?29)
    WHEN typeof(e.Senior) <> ''integer''
      THEN ''the senior citizen code is not a whole number: '' || quote(?30)
    WHEN e.Quantity < 0
      THEN ''the quantity must not be negative (a return is posted with the post-or-return code -1): ''
           || quote(?8)
    WHEN st.DrugCode IS NULL
      THEN ''item '' || quote(?4) || '' is not stocked at location '' || quote(?16)
    WHEN e.PostOrReturn = 1 AND st.OnHand < e.Quantity
      THEN printf(''not enough stock of %s at location %s: %g on hand, %g to issue'',
                  quote(?4), quote(?16), st.OnHand, e.Quantity)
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
'
 WHERE name = 'Drug_AddStockCard';

UPDATE procedures SET body = '-- ?1 the patient''s ID number, ?2 in/out code (''I'' inpatient, ''O''
-- outpatient), ?3 revenue code (''PH'' pharmacy, ''CS'' supply room),
-- ?4 requesting station. An empty (or missing) argument matches every
-- value. The requests still waiting to be processed, oldest first.
SELECT r.RefNum, r.RequestNum, r.RequestDate, r.IdNum, r.HospNum,
       coalesce(p.LastName || '', '' || p.FirstName, '''') AS PatientName,
       r.StationID, r.RoomID, r.DrugCode, d.DrugName, r.Quantity, r.DosageID,
       r.RequestByID, r.LocationCode, r.RevenueID, r.InOut, r.ItemType
  FROM tbPendingRequest r
  JOIN tbDrug d ON d.DrugCode = r.DrugCode
  LEFT JOIN tbPatient p ON p.IdNum = r.IdNum
 WHERE r.Status = ''P''
   AND (coalesce(rtrim(?1), '''') = '''' OR r.IdNum = rtrim(?1))
   AND (coalesce(rtrim(?2), '''') = '''' OR r.InOut = rtrim(?2) COLLATE NOCASE)
   AND (coalesce(rtrim(?3), '''') = '''' OR r.RevenueID = rtrim(?3) COLLATE NOCASE)
   AND (coalesce(rtrim(?4), '''') = '''' OR r.StationID = rtrim(?4))
 ORDER BY r.RequestDate, r.RequestID;
'
 WHERE name = 'Drug_ListPendingRequestsByStation';

UPDATE procedures SET body = '-- ?1 the patient''s ID number, ?2 option, ?3 item code, ?4 reference number.
-- The supply room''s postings to the patient, with the options of
-- Drug_ListPostedDrugs: 1 every posting, 2 by item, 3 by reference number,
-- 4 by item and reference number.
SELECT raise_error(''Drug_ListPostedCSR: unknown option '' || quote(?2)
                   || ''; 1 every posting, 2 by item, 3 by reference number, 4 by both'')
 WHERE CAST(?2 AS TEXT) NOT IN (''1'', ''2'', ''3'', ''4'');
SELECT EntryID, RefNum, TransDate, DrugCode, DrugName, Quantity, PostOrReturn, NetQuantity,
       Amount, LocationCode, UserID, DosageID, RequestNum, CreditMemoNum, Remark, PostedAt
  FROM vwPosting
 WHERE SummaryCode = ''CS'' AND IdNum = rtrim(?1)
   AND (CAST(?2 AS TEXT) IN (''1'', ''3'') OR DrugCode = rtrim(?3))
   AND (CAST(?2 AS TEXT) IN (''1'', ''2'') OR RefNum = rtrim(?4))
 ORDER BY EntryID;
'
 WHERE name = 'Drug_ListPostedCSR';

UPDATE procedures SET body = '-- ?1 the patient''s ID number, ?2 option, ?3 item code, ?4 reference number.
-- The pharmacy''s postings to the patient, in the order they were posted:
--   option 1 every posting,
--   2 the postings of item ?3,
--   3 the postings on reference number ?4,
--   4 the postings of item ?3 on reference number ?4.
-- A return has PostOrReturn -1 and a negative NetQuantity.
SELECT raise_error(''Drug_ListPostedDrugs: unknown option '' || quote(?2)
                   || ''; 1 every posting, 2 by item, 3 by reference number, 4 by both'')
 WHERE CAST(?2 AS TEXT) NOT IN (''1'', ''2'', ''3'', ''4'');
SELECT EntryID, RefNum, TransDate, DrugCode, DrugName, Quantity, PostOrReturn, NetQuantity,
       Amount, LocationCode, UserID, DosageID, RequestNum, CreditMemoNum, Remark, PostedAt
  FROM vwPosting
 WHERE SummaryCode = ''PH'' AND IdNum = rtrim(?1)
   AND (CAST(?2 AS TEXT) IN (''1'', ''3'') OR DrugCode = rtrim(?3))
   AND (CAST(?2 AS TEXT) IN (''1'', ''2'') OR RefNum = rtrim(?4))
 ORDER BY EntryID;
'
 WHERE name = 'Drug_ListPostedDrugs';

UPDATE procedures SET body = '-- 20 values as text: ?1 summary code (''PH'' pharmacy, ''CS'' supply room),
-- ?2 hospital number, ?3 ID number, ?4 item code, ?5 transaction date,
-- ?6 revenue code, ?7 reference number of the request, ?8 quantity
-- requested, ?9 quantity issued, ?10 quantity received, ?11 amount,
-- ?12 user, ?13 dosage, ?14 clinic, ?15 item type (''D'' drug, ''S'' supply),
-- ?16 requested by, ?17 issuing stock location, ?18 target location (the
-- requesting station), ?19 room, ?20 request number.
-- Issues the quantity issued of the item from the stock location: records
-- it on the stock card (as an issue to the patient, on the request''s
-- reference number), lowers on hand at the location, and closes the pending
-- request of that reference number and item, which then leaves the pending
-- list. Refused, with nothing changed: no pending request of that reference
-- number and item, an unknown item, stock location or target location, a
-- location that holds no stock of the item, a quantity or amount that is
-- not a number, a negative quantity issued, and more than is on hand.
INSERT INTO tbStockCard (Source, SummaryCode, HospNum, IdNum, DrugCode, TransDate, RevenueID,
                         RefNum, QuantityRequested, Quantity, QuantityRec, Amount, UserID,
                         DosageID, ClinicCode, ItemType, RequestByID, LocationCode,
                         TargetLocationCode, RoomID, RequestNum, PostOrReturn)
VALUES (''R'', ?1, ?2, rtrim(?3), rtrim(?4), ?5, ?6, rtrim(?7), ?8, ?9, ?10, ?11, ?12, ?13,
        rtrim(?14), ?15, ?16, rtrim(?17), rtrim(?18), ?19, ?20, 1);
SELECT raise_error(''Drug_ProcessPending: '' || Problem) FROM (
  SELECT CASE
    WHEN NOT EXISTS (SELECT 1 FROM tbDrug d WHERE d.DrugCode = e.DrugCode)
      THEN ''unknown item code '' || quote(?4)
    WHEN NOT EXISTS (SELECT 1 FROM tbLocation l WHERE l.LocationCode = e.LocationCode)
      THEN ''unknown stock location '' || quote(?17)
    WHEN coalesce(e.TargetLocationCode, '''') <> ''''
         AND NOT EXISTS (SELECT 1 FROM tbLocation l WHERE l.LocationCode = e.TargetLocationCode)
      THEN ''unknown target location '' || quote(?18)
    WHEN NOT EXISTS (SELECT 1 FROM tbPendingRequest r
                      WHERE r.RefNum = e.RefNum AND r.DrugCode = e.DrugCode AND r.Status = ''P'')
      THEN ''no pending request '' || quote(?7) || '' for item '' || quote(?4)
    WHEN typeof(e.QuantityRequested) NOT IN (''integer'', ''real'')
      THEN ''the quantity requested is not a number: '' || quote(?8)
    WHEN typeof(e.Quantity) NOT IN (''integer'', ''real'')
      THEN ''the quantity issued is not a number: '' || quote(?9)
    WHEN typeof(e.QuantityRec) NOT IN (''integer'', ''real'')
      THEN ''the quantity received is not a number: '' || quote(?10)
    WHEN typeof(e.Amount) NOT IN (''integer'', ''real'')
      THEN ''the amount is not a number: '' || quote(?11)
    WHEN e.Quantity < 0
      THEN ''the quantity issued must not be negative: '' || quote(?9)
    WHEN st.DrugCode IS NULL
      THEN ''item '' || quote(?4) || '' is not stocked at location '' || quote(?17)
    WHEN st.OnHand < e.Quantity
      THEN printf(''not enough stock of %s at location %s: %g on hand, %g to issue'',
                  quote(?4), quote(?17), st.OnHand, e.Quantity)
  END AS Problem
  FROM tbStockCard e
  LEFT JOIN tbStock st ON st.LocationCode = e.LocationCode AND st.DrugCode = e.DrugCode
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
   SET Status = ''D'', QuantityIssued = e.Quantity, QuantityReceived = e.QuantityRec,
       ClosedBy = e.UserID, ClosedAt = datetime(''now'', ''localtime'')
  FROM (SELECT RefNum, DrugCode, Quantity, QuantityRec, UserID FROM tbStockCard
         WHERE EntryID = last_insert_rowid()) AS e
 WHERE tbPendingRequest.RefNum = e.RefNum AND tbPendingRequest.DrugCode = e.DrugCode
   AND tbPendingRequest.Status = ''P'';
'
 WHERE name = 'Drug_ProcessPending';

UPDATE procedures SET body = '-- ?1 the patient''s ID number, ?2 reference number, ?3 option:
--   1 every pharmacy charge slip of the patient,
--   2 the patient''s pharmacy charge slip with reference number ?2.
-- One row per charge slip, oldest first; TotalAmount nets out returns.
SELECT raise_error(''Pharma_ChargeSlip: unknown option '' || quote(?3)
                   || ''; 1 lists every charge slip, 2 the one of the reference number'')
 WHERE CAST(?3 AS TEXT) NOT IN (''1'', ''2'');
SELECT RefNum, min(TransDate) AS TransDate, IdNum, min(HospNum) AS HospNum,
       min(LocationCode) AS LocationCode, count(*) AS ItemCount,
       round(sum(Amount * PostOrReturn), 2) AS TotalAmount,
       max(coalesce(CashName, '''') <> '''') AS IsCash, max(coalesce(CashName, '''')) AS CashName,
       min(UserID) AS UserID
  FROM tbStockCard
 WHERE IdNum = rtrim(?1) AND SummaryCode = ''PH''
   AND (CAST(?3 AS TEXT) = ''1'' OR RefNum = rtrim(?2))
 GROUP BY RefNum
 ORDER BY min(EntryID);
'
 WHERE name = 'Pharma_ChargeSlip';
