// What each procedure answers: the columns the component (or its clients)
// read, under exactly those names, and how many rows, for the command texts
// the component sends.
#include "DemoFixture.h"

#include "drug/DrugRow.h"
#include "inventory/InventRow.h"
#include "inventory/LocationRow.h"
#include "quillmere/Convert.h"
#include "quillmere/Invent.h"

namespace quillmere::test {
namespace {

using Columns = std::vector<Text>;

// The columns a lookup reads, in the order it stores them.
template <class Record, std::size_t... N>
Columns boundColumns(const ColumnBinding<Record> (&... segments)[N]) {
  // The comma fold calls the lambda once per binding array, left to right, so the names come out
  // in argument order and then in each array's own order. The tests compare column lists position
  // by position, so changing the order of the arguments changes what is expected.
  Columns out;
  (..., [&] {
    for (const auto& c : segments) out.push_back(c.column);
  }());
  return out;
}

// A value stored alone through a binding, as a row store would store it.
template <class Record>
void assignThrough(const ColumnBinding<Record>& binding, Record& record, const Variant& value) {
  // The value goes into a table of one column and one row, so the cell at 0, 0 is the only one
  // there is. The cell holds a pointer to this local table and is usable only until the function
  // returns.
  db::ResultTable one(std::vector<Text>{binding.column});
  one.append(value);
  // The row is closed before the cell is handed to the binding, so the binding reads from a
  // complete row.
  one.endRow();
  binding.assign(record, db::FieldCell{&one, 0, 0});
}

// stat is read by the item lookup apart from its bindings.
const Columns kDrugInfo = [] {
  // The three binding arrays are joined in this order, and stat follows as the last column. An
  // answer with the same names in another order would not compare equal.
  Columns out = boundColumns(kItemUpToGeneric, kItemUpToClassification, kItemAfterStock);
  out.push_back(u"stat");
  return out;
}();
const Columns kDrugInvent = boundColumns(kInventColumns);
const Columns kDrugLocation = boundColumns(kLocationColumns);
// From here on the names are written out rather than taken from bindings, so a column renamed or
// moved in one of these procedures has to be changed here as well.
const Columns kItemClass = {u"ItemClassID", u"ItemClassName", u"ItemClassType", u"Status"};
const Columns kGeneric = {u"GenericID", u"GenericName", u"ClassificationID", u"ClassificationName", u"Status"};
const Columns kCounters = {u"DispensingChargeSlip", u"MacChargeSlip", u"CashChargeSlip", u"CreditMemo",
                           u"DispensingCSR", u"CashCSR", u"AdjustmentCSlip"};
const Columns kIssued = {u"IssuedQuantity"};
const Columns kProfile = {u"ProfileID", u"IdNum", u"DrugCode", u"DrugName", u"GenericCode",
                          u"GenericName", u"Dose", u"DosageID", u"Dosage", u"Route",
                          u"StartDate", u"StopDate", u"Physician", u"Status", u"Remarks"};
const Columns kUnitDose = {u"UnitDoseID", u"IdNum", u"DrugCode", u"DrugName", u"DosageID", u"Dosage",
                           u"Quantity", u"ScheduledAt", u"StationID", u"PreparedBy", u"Status"};
const Columns kChargeSlip = {u"RefNum", u"TransDate", u"IdNum", u"HospNum", u"LocationCode",
                             u"ItemCount", u"TotalAmount", u"IsCash", u"CashName", u"UserID"};
const Columns kPosting = {u"EntryID", u"RefNum", u"TransDate", u"DrugCode", u"DrugName", u"Quantity",
                          u"PostOrReturn", u"NetQuantity", u"Amount", u"LocationCode", u"UserID",
                          u"DosageID", u"RequestNum", u"CreditMemoNum", u"Remark", u"PostedAt"};
const Columns kPending = {u"RefNum", u"RequestNum", u"RequestDate", u"IdNum", u"HospNum",
                          u"PatientName", u"StationID", u"RoomID", u"DrugCode", u"DrugName",
                          u"Quantity", u"DosageID", u"RequestByID", u"LocationCode", u"RevenueID",
                          u"InOut", u"ItemType"};

// Row counts show how the arguments select. For posted drugs of 260101, option 1 ignores item and
// reference and gives 6 rows, option 2 filters by item (2), option 3 by reference (3), and option
// 4 by both (1). An empty patient widens the pending list for NS3 from 2 rows to 3.
// Drug_IssuedMedicine answers one row even for patient 999999, where the lists answer none.
TEST_F(DemoDatabaseTest, EveryProcedureAnswersWithItsColumns) {
  const struct {
    Text command;
    // A reference to one of the lists above, which outlive the table, so cases that share a list
    // do not copy it.
    const Columns& columns;
    std::size_t rows;
  } cases[] = {
      {u"Inventory.dbo.Drug_Info 'AMX500','20' ", kDrugInfo, 1},
      {u"Inventory.dbo.Drug_Info 'AMX500','99' ", kDrugInfo, 1},  // known item, no stock there
      {u"Inventory.dbo.Drug_Info 'NOSUCH','20' ", kDrugInfo, 0},
      {u"Inventory.dbo.Drug_Invent '20','AMX500' ", kDrugInvent, 1},
      {u"Inventory.dbo.Drug_Invent '20','AMX500' , '260101', 'True'", kDrugInvent, 1},
      {u"Inventory.dbo.Drug_Invent '20','AMX500' , '', 'False'", kDrugInvent, 1},
      {u"Inventory.dbo.Drug_Invent '20','SYR3' ", kDrugInvent, 0},  // supplies are not kept at 20
      {u"Inventory.dbo.Drug_Location '20'", kDrugLocation, 1},
      {u"Inventory.dbo.Drug_Location 'XX'", kDrugLocation, 0},
      {u"Inventory.dbo.Drug_ItemClassInfo 'MED'", kItemClass, 1},
      {u"Inventory.dbo.Drug_ItemClassInfo 'XX'", kItemClass, 0},
      {u"Inventory.dbo.Drug_GenericInfo '12'", kGeneric, 1},
      {u"Inventory.dbo.Drug_GenericInfo '-3'", kGeneric, 0},
      {u"Inventory.dbo.Drug_ChargeSlip", kCounters, 1},
      {u"Inventory.dbo.Drug_IssuedMedicine '260101','AMX500'", kIssued, 1},
      {u"Inventory.dbo.Drug_IssuedMedicine '999999','AMX500'", kIssued, 1},
      {u"Inventory.dbo.Drug_ListProfile '260101',''", kProfile, 5},
      {u"Inventory.dbo.Drug_ListProfile '260101','CTX1G'", kProfile, 1},
      {u"Inventory.dbo.Drug_ListProfile '999999',''", kProfile, 0},
      {u"Inventory.dbo.Drug_ListProfileGeneric '260101',6", kProfile, 1},
      {u"Inventory.dbo.Drug_ListProfileGeneric '260101',-7", kProfile, 0},
      {u"Inventory.dbo.Drug_ListUnitDose '260101'", kUnitDose, 6},
      {u"Inventory.dbo.Drug_ListUnitDose '260106'", kUnitDose, 0},
      {u"Inventory.dbo.Pharma_ChargeSlip '260101','','1'", kChargeSlip, 2},
      {u"Inventory.dbo.Pharma_ChargeSlip '260101','PH10448','2'", kChargeSlip, 1},
      {u"Inventory.dbo.Pharma_ChargeSlip '260107','','1'", kChargeSlip, 0},
      {u"Inventory.dbo.CSR_ChargeSlip '260101','','1'", kChargeSlip, 1},
      {u"Inventory.dbo.CSR_ChargeSlip '260101','PH10448','2'", kChargeSlip, 0},
      {u"Inventory.dbo.Drug_ListPostedDrugs '260101','1','',''", kPosting, 6},
      {u"Inventory.dbo.Drug_ListPostedDrugs '260101','2','AMX500',''", kPosting, 2},
      {u"Inventory.dbo.Drug_ListPostedDrugs '260101','3','','PH10431'", kPosting, 3},
      {u"Inventory.dbo.Drug_ListPostedDrugs '260101','4','CTX1G','PH10448'", kPosting, 1},
      {u"Inventory.dbo.Drug_ListPostedDrugs '260107','1','',''", kPosting, 0},
      {u"Inventory.dbo.Drug_ListPostedCSR '260101','1','',''", kPosting, 2},
      {u"Inventory.dbo.Drug_ListPostedCSR '260101','2','IVC20',''", kPosting, 1},
      {u"Inventory.dbo.Drug_ListPendingRequestsByStation '','I','PH','NS3'", kPending, 3},
      {u"Inventory.dbo.Drug_ListPendingRequestsByStation '260101','I','PH','NS3'", kPending, 2},
      {u"Inventory.dbo.Drug_ListPendingRequestsByStation '260101','I','CS','NS3'", kPending, 2},
      {u"Inventory.dbo.Drug_ListPendingRequestsByStation '260101','O','PH','NS3'", kPending, 0},
  };
  for (const auto& c : cases) {
    // Names the command in a failure message, since all cases fail on the same two lines below.
    SCOPED_TRACE(u8(c.command));
    Answer a = query(c.command);
    // Checked for cases with 0 rows too: an empty answer must still carry its full column list, in
    // order.
    EXPECT_EQ(a.columns, c.columns);
    EXPECT_EQ(a.rows.size(), c.rows);
  }
}

// The accepted options differ by procedure: '3' is refused for charge slips but is a valid option
// of the posted lists. An empty option is refused as well, not taken as a default.
TEST_F(DemoDatabaseTest, UnknownListOptionsAreRefusedByName) {
  const struct {
    Text command;
    std::string expected;
  } cases[] = {
      {u"Inventory.dbo.Pharma_ChargeSlip '260101','','3'", "Pharma_ChargeSlip: unknown option '3'"},
      {u"Inventory.dbo.CSR_ChargeSlip '260101','',''", "CSR_ChargeSlip: unknown option ''"},
      {u"Inventory.dbo.Drug_ListPostedDrugs '260101','5','',''", "Drug_ListPostedDrugs: unknown option '5'"},
      {u"Inventory.dbo.Drug_ListPostedCSR '260101','0','',''", "Drug_ListPostedCSR: unknown option '0'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.command));
    // rfind with position 0 can match only at the start, so this is a prefix test: the description
    // must begin with the expected text, and whatever follows it is left open.
    EXPECT_EQ(u8(refusal(c.command).description()).rfind(c.expected, 0), 0u);
  }
}

// The component converts what it reads: Drug_Info's numbers with 0 for
// null, Status through text to a boolean, GenericCode to a 16-bit integer;
// every one of Drug_Invent's 28 columns without a default for null. Every
// item of the demo at every location it is kept must survive that.
TEST_F(DemoDatabaseTest, EveryStockRowReadsAsTheComponentConvertsIt) {
  Answer stock = query(u"SELECT LocationCode, DrugCode FROM tbStock ORDER BY 1, 2");
  // Guards against an empty pass: with no stock rows the loop would check nothing and the test
  // would still succeed.
  ASSERT_GE(stock.rows.size(), 100u);
  for (const auto& row : stock.rows) {
    // The columns are read by position, in the order of the SELECT: location first, then item.
    const Text location = toText(row[0]);
    const Text item = toText(row[1]);
    SCOPED_TRACE(u8(location + u"/" + item));

    // Drug_Info takes the item before the location; Drug_Invent below takes them the other way
    // round.
    Answer info = query(call(u"Drug_Info").text(item).text(location).trailingBlank().str());
    // An assertion rather than an expectation, because the reads below need row 0 to exist.
    ASSERT_EQ(info.rows.size(), 1u);
    // Status is turned into text and wrapped again before the boolean conversion, so it is the
    // text form that must parse. SeniorCitizenDiscounted is converted directly.
    EXPECT_NO_THROW(toBool(Variant(toText(info.at(0, u"Status")))));
    EXPECT_NO_THROW(toBool(info.at(0, u"SeniorCitizenDiscounted")));
    EXPECT_NO_THROW(toInt16(info.at(0, u"GenericCode")));
    EXPECT_NO_THROW(toInt16(info.at(0, u"ClassificationCode")));
    EXPECT_NO_THROW(toText(info.at(0, u"ItemClassification")));

    Answer invent = query(call(u"Drug_Invent").text(location).text(item).trailingBlank().str());
    ASSERT_EQ(invent.rows.size(), 1u);
    // Through the lookup's own conversions.
    auto inv = makeRef<Invent>();
    // All columns are stored into the same record, and only a throwing conversion fails; the
    // stored values are not compared. The inner trace adds the column name to the location and
    // item already in the message.
    for (const auto& c : kInventColumns) {
      SCOPED_TRACE(u8(c.column));
      EXPECT_NO_THROW(assignThrough(c, *inv, invent.at(0, c.column)));
    }
    Answer place = query(call(u"Drug_Location").text(location).str());
    ASSERT_EQ(place.rows.size(), 1u);
    for (const char16_t* flag : {u"IsDispensingArea", u"IsWareHouse", u"AllowOrder", u"AllowReceive"}) {
      EXPECT_NO_THROW(toBool(place.at(0, flag)));
    }
    EXPECT_NO_THROW(toText(place.at(0, u"ClinicCode")));
  }
}

// Item classes carry their status as a letter, A or I, while generics carry a number, 0 for
// generic 12 and 1 for the withdrawn 16. Inactive entries are still answered, so a caller has to
// look at the status and cannot rely on a missing row.
TEST_F(DemoDatabaseTest, ReferenceLookupsFollowTheirOwnStatusRules) {
  Answer active = query(u"Inventory.dbo.Drug_ItemClassInfo 'MED'");
  Answer inactive = query(u"Inventory.dbo.Drug_ItemClassInfo 'DIS'");
  EXPECT_EQ(active.at(0, u"Status"), Variant(Text(u"A")));
  EXPECT_EQ(inactive.at(0, u"Status"), Variant(Text(u"I")));

  Answer generic = query(u"Inventory.dbo.Drug_GenericInfo '12'");
  EXPECT_EQ(toInt16(generic.at(0, u"GenericID")), 12);
  EXPECT_EQ(toText(generic.at(0, u"GenericName")), u"Atorvastatin");
  EXPECT_EQ(toText(generic.at(0, u"ClassificationName")), u"Cardiovascular");
  EXPECT_EQ(toDouble(generic.at(0, u"Status")), 0);
  EXPECT_EQ(toDouble(query(u"Inventory.dbo.Drug_GenericInfo '16'").at(0, u"Status")), 1);  // withdrawn

  // The item lookup hands the generic code on as text of a number.
  Answer item = query(u"Inventory.dbo.Drug_Info 'ATV20','20' ");
  // Compared without a conversion, so the check is on the Variant as answered and not on what
  // toText would make of it.
  EXPECT_EQ(item.at(0, u"GenericCode"), Variant(Text(u"12")));
  EXPECT_EQ(toText(item.at(0, u"ItemClassificationName")), u"Medicines");

  // Location 10 is the warehouse case: its flag reads as true and its clinic code as empty text.
  Answer warehouse = query(u"Inventory.dbo.Drug_Location '10'");
  EXPECT_TRUE(toBool(warehouse.at(0, u"IsWareHouse")));
  EXPECT_EQ(toText(warehouse.at(0, u"ClinicCode")), u"");
}

// The first command varies the letter case of the item, the second adds trailing blanks to both
// item and location.
TEST_F(DemoDatabaseTest, CodesMatchWithoutRegardToCaseAndTrailingBlanks) {
  for (const Text& command : {Text(u"Inventory.dbo.Drug_Info 'amx500','20' "),
                              Text(u"Inventory.dbo.Drug_Info 'AMX500  ','20 ' ")}) {
    SCOPED_TRACE(u8(command));
    Answer a = query(command);
    ASSERT_EQ(a.rows.size(), 1u);
    // The code comes back as it is stored, so 'amx500' in the call still gives AMX500 in the
    // answer.
    EXPECT_EQ(toText(a.at(0, u"DrugCode")), u"AMX500");
  }
  // Only trailing blanks are ignored: a leading blank makes it a different code, and no row is
  // found.
  EXPECT_EQ(query(u"Inventory.dbo.Drug_Info ' AMX500','20' ").rows.size(), 0u);
}

TEST_F(DemoDatabaseTest, SwitchesAreOnForTheDemo) {
  for (const char16_t* key : {u"88", u"89"}) {
    // Wrapping the first literal in Text makes the additions string concatenation, as two
    // character pointers cannot be added. For key 88 the statement ends in IDKey = '88'.
    Answer a = query(Text(u"select isnull(KeyValue,0) as KeyValue from Inventory..tbInvSwitch where IDKey = '") +
                     key + u"'");
    // isnull replaces a null value but cannot supply a row, so a missing switch fails here, while
    // one with a null value reads as 0 and fails on the next check.
    ASSERT_EQ(a.rows.size(), 1u);
    EXPECT_TRUE(toBool(a.rows[0][0]));
  }
}

}  // namespace
}  // namespace quillmere::test
