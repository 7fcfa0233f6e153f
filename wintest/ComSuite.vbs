' The component as a script sees it: every class created by ProgID and the
' main jobs driven by late binding against the demo database.
'
'   cscript //nologo ComSuite.vbs DATABASE
'
' Prints a FAIL line per failed check and a closing "N passed, N failed"
' line; the exit code is the number of failures. Sections run in order on
' one thread, so they share one connection: the errors of an unconnected
' component come first.
Option Explicit

Dim passed, failed, database
passed = 0
failed = 0
database = WScript.Arguments(0)

Sub Check(name, ok)
  If ok Then
    passed = passed + 1
  Else
    failed = failed + 1
    WScript.Echo "FAIL " & name
  End If
End Sub

' Numbers compare by value whatever their width; a number never equals a
' text or a boolean.
Function Kind(v)
  Select Case VarType(v)
    Case vbInteger, vbLong, vbSingle, vbDouble, vbCurrency, vbDecimal, vbByte, 20
      Kind = "number"
    Case Else
      Kind = VarType(v)
  End Select
End Function

Sub CheckEqual(name, got, want)
  Dim same
  same = (Kind(got) = Kind(want))
  If same Then same = (got = want)
  If same Then
    passed = passed + 1
  Else
    failed = failed + 1
    WScript.Echo "FAIL " & name & ": got " & Shown(got) & ", want " & Shown(want)
  End If
End Sub

Function Shown(v)
  If IsObject(v) Then
    Shown = "an object"
  ElseIf IsNull(v) Then
    Shown = "Null"
  Else
    Shown = "[" & v & "] of type " & VarType(v)
  End If
End Function

' What a failing call left in Err, as one text.
Dim lastNumber, lastSource, lastDescription
Sub Remember()
  lastNumber = Err.Number
  lastSource = Err.Source
  lastDescription = Err.Description
  Err.Clear
End Sub

' A section that stops on an unexpected error fails as a whole (the script
' itself runs on after errors, see the end).
Sub Stopped(name)
  If Err.Number <> 0 Then
    failed = failed + 1
    WScript.Echo "FAIL " & name & ": stopped by error " & Err.Number & " (" & Err.Source & ": " & Err.Description & ")"
    Err.Clear
  End If
End Sub

Dim progIds
progIds = Array("Classification", "clsDrug", "Drug", "Supplier", "UnitOfMeasure", "Invent", "Location", _
                "Clinic", "ChargeSlip", "Generic")

Sub EveryClassByProgId()
  Dim name, obj
  For Each name In progIds
    Set obj = Nothing
    Set obj = CreateObject("Quillmere." & name)
    Check "CreateObject Quillmere." & name, IsObject(obj) And Not (obj Is Nothing)
  Next
  ' ProgIDs are looked up in any letter case.
  Set obj = CreateObject("QUILLMERE.GENERIC")
  Check "ProgID in capitals", Not (obj Is Nothing)
End Sub

Sub ErrorsBeforeConnecting()
  Dim cls, gen, drug
  Set cls = CreateObject("Quillmere.Classification")
  On Error Resume Next
  cls.Search "MED"
  Remember
  On Error GoTo 0
  CheckEqual "standard handler: number", lastNumber, -2147211505
  CheckEqual "standard handler: source", lastSource, "Classification:Search Method"
  CheckEqual "standard handler: description", lastDescription, "An unknown error has occurred!"

  Set gen = CreateObject("Quillmere.Generic")
  Dim id
  On Error Resume Next
  id = gen.ClassDebugID
  Remember
  On Error GoTo 0
  CheckEqual "Generic.ClassDebugID is unknown", lastNumber, 438
  Check "ClassDebugID of Classification", cls.ClassDebugID > 0

  ' A text that is no number does not become the 16-bit GenericID.
  On Error Resume Next
  gen.Search "twelve"
  Remember
  On Error GoTo 0
  CheckEqual "unconvertible argument", lastNumber, 13

  On Error Resume Next
  gen.Search
  Remember
  On Error GoTo 0
  CheckEqual "required argument omitted", lastNumber, 449

  ' A member that lets failures through unchanged: the platform's own error.
  Set drug = CreateObject("Quillmere.Drug")
  On Error Resume Next
  drug.SearchDrug "AMX500"
  Remember
  On Error GoTo 0
  Check "SearchDrug unconnected fails", lastNumber <> 0
  Check "SearchDrug's failure is not the standard handler's", lastNumber <> -2147211505 And lastSource <> ""
End Sub

Sub Values()
  Dim drug
  Set drug = CreateObject("Quillmere.Drug")
  drug.DrugName = "a" & Chr(0) & "b"
  CheckEqual "embedded NUL kept", Len(drug.DrugName), 3
  CheckEqual "embedded NUL kept: text", drug.DrugName, "a" & Chr(0) & "b"
  drug.VAT = "12.5"
  CheckEqual "text to double", drug.VAT, 12.5
  drug.Status = True
  CheckEqual "true is -1", CInt(drug.Status), -1
  drug.Status = 0
  CheckEqual "false is 0", CInt(drug.Status), 0
  drug.UnitOfMeasureID = 2.5
  CheckEqual "16-bit integer rounds to even", drug.UnitOfMeasureID, 2
  On Error Resume Next
  drug.UnitOfMeasureID = 40000
  Remember
  On Error GoTo 0
  CheckEqual "16-bit integer overflows", lastNumber, 6
  On Error Resume Next
  drug.VAT = "abc"
  Remember
  On Error GoTo 0
  CheckEqual "let with a text that is no number", lastNumber, 13

  ' Object properties: the same object comes back, and Set replaces it.
  Dim gen
  Check "child identity", drug.Generic Is drug.Generic
  Set gen = CreateObject("Quillmere.Generic")
  gen.GenericName = "set by the script"
  Set drug.Generic = gen
  Check "Set replaces the child", drug.Generic Is gen
  CheckEqual "replaced child's value", drug.Generic.GenericName, "set by the script"
  On Error Resume Next
  Set drug.Generic = CreateObject("Quillmere.Supplier")
  Remember
  On Error GoTo 0
  CheckEqual "Set with an object of another class", lastNumber, 13
  Set drug.Generic = Nothing
  Check "Set to Nothing", drug.Generic Is Nothing
End Sub

Dim root, drug

Sub Connect()
  Set root = CreateObject("Quillmere.clsDrug")
  CheckEqual "InitConnect", root.InitConnect("Provider=SQLite;Data Source=" & database), True
  Set drug = root.Drug
  Check "root.Drug", Not (drug Is Nothing)
End Sub

Sub ItemLookup()
  CheckEqual "SearchDrug with defaults", drug.SearchDrug("AMX500"), True
  CheckEqual "DrugName", drug.DrugName, "Amoxicillin 500 mg capsule"
  CheckEqual "Drug.Generic.GenericName", drug.Generic.GenericName, "Amoxicillin"
  CheckEqual "Drug.Classification.ClassificationCode", drug.Classification.ClassificationCode, "MED"
  CheckEqual "Drug.Classification.Classification", drug.Classification.Classification, "Medicines"
  CheckEqual "FoundInvent", drug.FoundInvent, True
  Check "Drug.Invent.StockOnHand", drug.Invent.StockOnHand > 0
  CheckEqual "Drug.Invent.LocationCode", drug.Invent.LocationCode, "20"
  CheckEqual "Drug.Invent.Location.LocationName", drug.Invent.Location.LocationName, "Main Pharmacy"
  CheckEqual "ExpiryDate is a date", VarType(drug.Invent.ExpiryDate), vbDate

  ' The location given instead of its default.
  CheckEqual "SearchDrug at another location", drug.SearchDrug("SYR3", "30"), True
  CheckEqual "found there", drug.FoundInvent, True
  CheckEqual "that location", drug.Invent.Location.LocationName, "Central Supply Room"
  CheckEqual "SearchDrug at the default location", drug.SearchDrug("SYR3"), True
  CheckEqual "not stocked at the default location", drug.FoundInvent, False
  CheckEqual "SearchDrug of an unknown item", drug.SearchDrug("NO-SUCH-ITEM"), False

  ' With PromptUser the warning of a nearly expiring item is shown; without
  ' a display the system's message box returns at once.
  CheckEqual "SearchDrug with every argument", drug.SearchDrug("AMX500", "20", True, "260101", True), True
  CheckEqual "SearchDrug with the location only", drug.SearchDrug("AMX500", "20"), True

  Dim gen
  Set gen = CreateObject("Quillmere.Generic")
  CheckEqual "Generic.Search", gen.Search(12), True
  CheckEqual "Generic.GenericName", gen.GenericName, "Atorvastatin"
  CheckEqual "Generic.Active", gen.Active, True
End Sub

' The rows of a list as "column/column" texts.
Function Walk(rs, a, b)
  Dim rows
  rows = ""
  Do While Not rs.EOF
    If rows <> "" Then rows = rows & " "
    rows = rows & rs(a) & "/" & rs(b)
    rs.MoveNext
  Loop
  Walk = rows
End Function

Sub Lists()
  Dim rs, n, first
  ' Classification's List hands out nothing.
  Check "Classification.List", CreateObject("Quillmere.Classification").List Is Nothing

  Set rs = drug.ListPendingRequests("260101", "NS3")
  Check "a list gives a result set", Not (rs Is Nothing)
  CheckEqual "BOF on the first row", rs.BOF, False
  first = rs.Fields(0).Value
  ' A Field passed on is an object; assigned, it gives its value.
  Dim v
  v = rs(0)
  CheckEqual "rs(0) is Fields(0).Value", v, first
  v = rs.Fields(0)
  CheckEqual "rs.Fields(0) by default member", v, first
  Check "a field has a name", rs.Fields(0).Name <> ""
  v = rs(rs.Fields(0).Name)
  CheckEqual "rs(name) is rs(index)", v, first
  Check "Fields.Count", rs.Fields.Count > 1
  n = 0
  Do While Not rs.EOF
    n = n + 1
    rs.MoveNext
  Loop
  CheckEqual "rows walked", n, 2
  CheckEqual "RecordCount", rs.RecordCount, 2
  rs.MoveFirst
  v = rs(0)
  CheckEqual "MoveFirst", v, first
  On Error Resume Next
  Dim missing
  missing = rs("NoSuchColumn")
  Remember
  On Error GoTo 0
  CheckEqual "unknown column", lastNumber, 3265

  CheckEqual "pending requests", Walk(drug.ListPendingRequests("260101", "NS3"), "RefNum", "DrugCode"), _
             "RF-7001/CTX1G RF-7001/PCM500"
  CheckEqual "pending requests, defaults given", _
             Walk(drug.ListPendingRequests("260101", "NS3", "I", "PH"), "RefNum", "DrugCode"), _
             "RF-7001/CTX1G RF-7001/PCM500"

  Dim omitted, given
  omitted = drug.ListChargeSlip("260101").RecordCount
  given = drug.ListChargeSlip("260101", "", 1).RecordCount
  Check "ListChargeSlip has rows", omitted > 0
  CheckEqual "ListChargeSlip: omitted defaults are the defaults", omitted, given
  omitted = drug.ListPostedDrugs("260101").RecordCount
  given = drug.ListPostedDrugs("260101", 1, "", "").RecordCount
  CheckEqual "ListPostedDrugs: omitted defaults are the defaults", omitted, given
End Sub

' The number and source that the failing call before left (Remember).
Sub CheckError(name, number, source)
  CheckEqual name & ": number", lastNumber, number
  CheckEqual name & ": source", lastSource, source
End Sub

' A returned list as the client's own result set: walked, filtered, sorted,
' searched, paged and enumerated. The postings of 260101, before Postings
' adds to them: AMX500 9, CTX1G 3, AMX500 6 (returned), CTX1G 6, PCM500 8,
' AML5 5, EntryID 1 to 6.
Sub ReturnedLists()
  Dim rs, copy, f, n, names, rows, s, bm, v
  Set rs = drug.ListPostedDrugs("260101")
  CheckEqual "list: RecordCount", rs.RecordCount, 6
  CheckEqual "list: CursorLocation", rs.CursorLocation, 3
  CheckEqual "list: CursorType static", rs.CursorType, 3
  CheckEqual "list: LockType read-only", rs.LockType, 1
  Check "list: ActiveConnection is Nothing", rs.ActiveConnection Is Nothing
  CheckEqual "list: Supports bookmarks", rs.Supports(&H2000), True
  CheckEqual "list: Supports AddNew", rs.Supports(&H1000400), False

  ' For Each asks Fields for _NewEnum and walks its IEnumVARIANT.
  n = 0
  names = ""
  For Each f In rs.Fields
    n = n + 1
    If n <= 3 Then names = names & f.Name & " "
  Next
  CheckEqual "For Each over the fields", n, rs.Fields.Count
  CheckEqual "For Each in column order", names, "EntryID RefNum TransDate "
  CheckEqual "Field.Type of a TEXT column", rs.Fields("DrugCode").Type, 202
  CheckEqual "Field.Type of an INTEGER column", rs.Fields("EntryID").Type, 3
  CheckEqual "Field.Type of a REAL column", rs.Fields("Quantity").Type, 5
  CheckEqual "Field.DefinedSize", rs.Fields("EntryID").DefinedSize, 4
  CheckEqual "Field.Precision", rs.Fields("EntryID").Precision, 10
  CheckEqual "Field.ActualSize", rs.Fields("DrugCode").ActualSize, 12
  CheckEqual "Field.OriginalValue", rs.Fields("DrugCode").OriginalValue, "AMX500"

  rs.Filter = "DrugCode = 'AMX500'"
  CheckEqual "Filter: count", rs.RecordCount, 2
  CheckEqual "Filter: walk", Walk(rs, "EntryID", "DrugCode"), "1/AMX500 3/AMX500"
  rs.Filter = "Quantity >= 6 AND DrugCode LIKE 'c*'"
  CheckEqual "Filter: AND and LIKE", Walk(rs, "EntryID", "DrugCode"), "4/CTX1G"
  rs.Filter = "TransDate > #1/1/2000# AND (DrugCode = 'PCM500' OR DrugCode = 'AML5')"
  CheckEqual "Filter: dates, OR", Walk(rs, "EntryID", "DrugCode"), "5/PCM500 6/AML5"
  rs.Filter = 0
  CheckEqual "Filter cleared", rs.RecordCount, 6
  CheckEqual "Filter reads back 0", rs.Filter, 0
  On Error Resume Next
  rs.Filter = "Nope = 1"
  Remember
  On Error GoTo 0
  CheckError "Filter with an unknown column", 3265, "ADODB.Recordset"

  rs.Sort = "DrugCode DESC, EntryID"
  CheckEqual "Sort", Walk(rs, "EntryID", "DrugCode"), "5/PCM500 2/CTX1G 4/CTX1G 1/AMX500 3/AMX500 6/AML5"
  rs.Sort = ""

  rs.MoveFirst
  rs.Find "DrugCode = 'PCM500'"
  CheckEqual "Find", rs.AbsolutePosition, 5
  rs.Find "DrugCode = 'CTX1G'", 1, -1
  CheckEqual "Find backward, skipping the current row", rs.AbsolutePosition, 4
  rs.Find "DrugCode = 'NOPE'"
  CheckEqual "Find without a match ends at EOF", rs.EOF, True

  rs.AbsolutePosition = 3
  bm = rs.Bookmark
  rs.MoveFirst
  rs.Bookmark = bm
  CheckEqual "Bookmark", rs.Fields("EntryID").Value, 3
  CheckEqual "CompareBookmarks", rs.CompareBookmarks(bm, bm), 1

  rs.PageSize = 4
  CheckEqual "PageCount", rs.PageCount, 2
  rs.AbsolutePage = 2
  CheckEqual "AbsolutePage", rs.AbsolutePosition, 5
  rs.Move -2
  CheckEqual "Move back", rs.AbsolutePosition, 3
  rs.Move 1, 1
  CheckEqual "Move from the first", rs.AbsolutePosition, 2
  On Error Resume Next
  rs.AbsolutePage = 3
  Remember
  On Error GoTo 0
  CheckError "AbsolutePage out of range", 3001, "ADODB.Recordset"

  rs.MoveFirst
  rows = rs.GetRows()
  CheckEqual "GetRows: fields in the first dimension", UBound(rows, 1), rs.Fields.Count - 1
  CheckEqual "GetRows: rows in the second", UBound(rows, 2), 5
  CheckEqual "GetRows: a value", rows(3, 4), "PCM500"
  CheckEqual "GetRows moves to EOF", rs.EOF, True
  rs.MoveFirst
  rows = rs.GetRows(2, , "DrugCode")
  CheckEqual "GetRows: one field", UBound(rows, 1), 0
  CheckEqual "GetRows: two rows", rows(0, 1), "CTX1G"

  rs.Filter = "DrugCode = 'PCM500' OR DrugCode = 'AML5'"
  s = rs.GetString(2, -1, ",", ";")
  Check "GetString: the columns", InStr(s, ",PCM500,") > 0 And InStr(s, ",AML5,") > 0
  CheckEqual "GetString: a delimiter after each row", Len(s) - Len(Replace(s, ";", "")), 2
  rs.Filter = 0

  Set copy = rs.Clone()
  copy.MoveLast
  CheckEqual "Clone walks on its own", copy.Fields("DrugCode").Value, "AML5"
  CheckEqual "the original stays", rs.AbsolutePosition, 1

  On Error Resume Next
  rs.AddNew
  Remember
  On Error GoTo 0
  CheckError "AddNew", 3251, "ADODB.Recordset"
  On Error Resume Next
  rs.Delete
  Remember
  On Error GoTo 0
  CheckError "Delete", 3251, "ADODB.Recordset"
  On Error Resume Next
  rs.Fields(0).Value = 1
  Remember
  On Error GoTo 0
  CheckError "a field's value", 3251, "ADODB.Recordset"
  On Error Resume Next
  rs.Requery
  Remember
  On Error GoTo 0
  CheckError "Requery", 3251, "ADODB.Recordset"
  rs.MoveLast
  rs.MoveNext
  On Error Resume Next
  v = rs.Fields("DrugCode").Value
  Remember
  On Error GoTo 0
  CheckError "a field at EOF", 3021, "ADODB.Field"
  On Error Resume Next
  drug.ListPostedDrugs("NOBODY").MoveFirst
  Remember
  On Error GoTo 0
  CheckError "MoveFirst on an empty list", 3021, "ADODB.Recordset"

  ' The next call refills the same object: the filter goes; the earlier
  ' clone keeps its rows.
  rs.Filter = "DrugCode = 'AMX500'"
  Check "a refill is the same object", drug.ListPostedDrugs("260102") Is rs
  CheckEqual "a refill clears the filter", rs.Filter, 0
  CheckEqual "a refill holds the new rows", rs.RecordCount, 2
  CheckEqual "a clone of the earlier rows stays open", copy.State, 1
  copy.MoveFirst
  CheckEqual "and walks them", copy.Fields("DrugCode").Value, "AMX500"
  CheckEqual "all of them", copy.RecordCount, 6
  copy.Close
End Sub

Sub DocumentNumbers()
  Dim slip
  Set slip = CreateObject("Quillmere.ChargeSlip")
  CheckEqual "CurrentCashChargeSlip", slip.CurrentCashChargeSlip, "PH8821"
  CheckEqual "NextCashChargeSlip", slip.NextCashChargeSlip, "C8822M"
  slip.UpdateCashChargeSlip
  CheckEqual "after UpdateCashChargeSlip", slip.CurrentCashChargeSlip, "PH8822"
  CheckEqual "the Drug's ChargeSlip shares the counters", drug.ChargeSlip.CurrentCashChargeSlip, "PH8822"
  CheckEqual "CurrentAdjustmentSlip", slip.CurrentAdjustmentSlip, "AD77"
  On Error Resume Next
  Dim nothingThere
  nothingThere = slip.NextCreditMemo
  Remember
  On Error GoTo 0
  CheckEqual "no Next for the credit memo", lastNumber, 438
End Sub

Function OnHand(item)
  drug.SearchDrug item, "20"
  OnHand = drug.Invent.StockOnHand
End Function

Sub Postings()
  Dim start
  start = OnHand("PCM500")
  drug.ProcessRequests "0004512", "260101", "PCM500", "12/22/2026", "RF-7001", 8, 8, 8, 6.8, "ph.reyes", _
                       "Q6H", "rn.santos", "20", "NS3", "301", "RQ-5230"
  CheckEqual "ProcessRequests issues the stock", OnHand("PCM500"), start - 8
  CheckEqual "and leaves the pending list", _
             Walk(drug.ListPendingRequests("260101", "NS3"), "RefNum", "DrugCode"), "RF-7001/CTX1G"
  On Error Resume Next
  drug.ProcessRequests "0004512", "260101", "PCM500", "12/22/2026", "RF-7001", 8, 8, 8, 6.8, "ph.reyes", _
                       "Q6H", "rn.santos", "20", "NS3", "301", "RQ-5230"
  Remember
  On Error GoTo 0
  CheckEqual "processed again: number", lastNumber, -2147211505
  CheckEqual "processed again: source", lastSource, "Drug: ProcessRequest Method"
  CheckEqual "processed again: stock unchanged", OnHand("PCM500"), start - 8

  ' The fifteen required arguments and none of the optional ones.
  Dim issued
  issued = drug.QuantityIssued("260101", "PCM500")
  drug.AppendStockCard "0004512", "260101", "PCM500", "12/22/2026", "CS-0001", 10, 0, 8.5, "ph.reyes", _
                       "Q6H", "rn.santos", "20", "NS3", "301", 1
  CheckEqual "AppendStockCard issues the stock", OnHand("PCM500"), start - 18
  ' A prefix of the optional ones: a return puts stock back.
  drug.AppendStockCard "0004512", "260101", "PCM500", "12/22/2026", "CS-0001", 2.5, 0, 2.125, "ph.reyes", _
                       "Q6H", "rn.santos", "20", "NS3", "301", 1, "PH", "PH", "", "D", "", "", "I", 0, -1
  CheckEqual "a returned posting", OnHand("PCM500"), start - 15.5
  CheckEqual "QuantityIssued counts both", drug.QuantityIssued("260101", "PCM500"), issued + 7.5

  ' The pending list's own columns as arguments stand for their values,
  ' the variant revenue code as much as the reference number.
  Dim pending, before
  Set pending = drug.ListPendingRequests("260101", "NS3")
  before = OnHand("CTX1G")
  drug.ProcessRequests "0004512", "260101", "CTX1G", "12/22/2026", pending("RefNum"), 3, 3, 3, 255, "ph.reyes", _
                       "Q8H", "rn.santos", "20", "NS3", "301", "RQ-5230", pending("RevenueID")
  CheckEqual "ProcessRequests takes the list's columns", OnHand("CTX1G"), before - 3
  drug.AppendStockCard "0004512", "260101", "CTX1G", "12/22/2026", pending.Fields("RefNum"), 1, 0, 85, _
                       "ph.reyes", "Q8H", "rn.santos", "20", "NS3", "301", 1, pending.Fields("RevenueID")
  CheckEqual "AppendStockCard takes the list's columns", OnHand("CTX1G"), before - 4
End Sub

Sub Teardown()
  Set drug = Nothing
  Set root = Nothing
  ' The root's teardown closed the connection: a lookup now fails.
  Dim cls
  Set cls = CreateObject("Quillmere.Classification")
  On Error Resume Next
  cls.Search "MED"
  Remember
  On Error GoTo 0
  CheckEqual "after the root's teardown", lastNumber, -2147211505
End Sub

On Error Resume Next
EveryClassByProgId : Stopped "EveryClassByProgId"
ErrorsBeforeConnecting : Stopped "ErrorsBeforeConnecting"
Values : Stopped "Values"
Connect : Stopped "Connect"
ItemLookup : Stopped "ItemLookup"
Lists : Stopped "Lists"
ReturnedLists : Stopped "ReturnedLists"
DocumentNumbers : Stopped "DocumentNumbers"
Postings : Stopped "Postings"
Teardown : Stopped "Teardown"
On Error GoTo 0

WScript.Echo "vbscript: " & passed & " passed, " & failed & " failed"
WScript.Quit failed
