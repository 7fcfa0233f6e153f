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
DocumentNumbers : Stopped "DocumentNumbers"
Postings : Stopped "Postings"
Teardown : Stopped "Teardown"
On Error GoTo 0

WScript.Echo "vbscript: " & passed & " passed, " & failed & " failed"
WScript.Quit failed
