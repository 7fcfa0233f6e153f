// Walking a result set through the automation surface, the way script
// clients walk an ADO Recordset: Do Until rs.EOF ... rs("Column") ...
// rs.MoveNext, with the default members and ADO's error numbers.
#include <gtest/gtest.h>

#include <vector>

#include "db/CommandText.h"
#include "quillmere/Automation.h"
#include "quillmere/Convert.h"
#include "quillmere/Recordset.h"
#include "support/TestDatabase.h"

namespace quillmere::automation {
namespace {

constexpr auto kMethod = InvokeKind::Method;
constexpr auto kGet = InvokeKind::PropertyGet;
// A script's syntax does not tell a property read from a method call, so both kinds are offered at
// once and one helper can serve Fields, EOF and MoveNext alike.
constexpr auto kGetOrCall = InvokeKind::Method | InvokeKind::PropertyGet;

// Each test gets its own database, procedure and open connection. The helpers drive the set
// through names, dispatch ids and Variants, as a script would, and leave the C++ interface to
// open().
class ResultSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db.exec("CREATE TABLE item(code TEXT, qty INTEGER, price REAL);"
            "INSERT INTO item VALUES ('AMX500', 1, 2.5), ('PCM250', 2, 0.75), ('IBU400', 3, NULL);");
    // The parameter is a lower bound on qty, so it picks the row count: 1 gives three rows, 2
    // gives two, 3 gives only IBU400 and 9 gives none. ORDER BY fixes the sequence the tests
    // compare against.
    db.procedure("Items", "SELECT code AS DrugCode, qty AS Qty, price AS Price FROM item "
                          "WHERE qty >= ?1 ORDER BY qty");
    conn = makeRef<Connection>();
    conn->Open(db.connectionString());
  }

  // Passing an existing recordset refills that same object, which is closed first if it is still
  // open. Without one, each call makes a new set.
  RefPtr<Recordset> open(std::int16_t minQty, RefPtr<Recordset> rs = makeRef<Recordset>()) {
    if (rs->State() != adStateClosed) rs->Close();
    rs->setCursorLocation(adUseClient);
    rs->Open(db::CommandText(u"Items").int16(minQty).str(), conn.get(), adOpenDynamic,
             adLockReadOnly);
    return rs;
  }

  // What a script does with rs.Name args: by name, as method or property.
  static Variant get(const RefPtr<Object>& obj, const char16_t* name,
                     std::initializer_list<Argument> args = {}) {
    return callByName(*obj, name, kGetOrCall, args);
  }
  // Uses idOfName and invoke directly instead of callByName, because the InvokeResult carries the
  // error number the tests compare.
  static std::int32_t errorOf(const RefPtr<Object>& obj, const char16_t* name,
                              std::initializer_list<Argument> args = {}) {
    DispId id = idOfName(*obj, name);
    InvokeResult r = invoke(*obj, id, kGetOrCall, args);
    return r.errorNumber();
  }
  // A Variant of another type records a failure and yields an empty pointer, so object() is called
  // only on a Variant that holds one.
  static RefPtr<Object> object(const Variant& v) {
    EXPECT_EQ(v.type(), VarType::Object);
    return v.type() == VarType::Object ? v.object() : RefPtr<Object>();
  }
  // rs(args) in a script: the default member.
  static Variant byDefault(const RefPtr<Object>& obj, std::initializer_list<Argument> args) {
    // Dispatches by id with no name lookup. On a recordset the result is a Field object, so
    // callers wrap it in valueOf for the cell or in object() to keep the field.
    InvokeResult r = invoke(*obj, kDispIdValue, kGetOrCall, args);
    EXPECT_TRUE(r.ok()) << r.hr;
    return r.value;
  }

  // Declared before conn: members are destroyed in reverse order, so the fixture drops its
  // connection reference before the database goes away.
  test::TestDatabase db;
  RefPtr<Connection> conn;
};

TEST_F(ResultSetTest, AScriptLoopReadsEveryRowByNameAndIndex) {
  RefPtr<Object> rs = open(1);
  std::vector<Text> byName, byIndex, byFields;
  std::vector<Variant> prices;
  while (!toBool(get(rs, u"EOF"))) {
    // The lower-case spelling checks that column lookup ignores case, since the procedure names
    // the column DrugCode.
    byName.push_back(toText(valueOf(byDefault(rs, {Variant(u"drugcode")}))));
    byIndex.push_back(toText(valueOf(byDefault(rs, {Variant(std::int32_t{0})}))));
    RefPtr<Object> field = object(get(rs, u"Fields", {Variant(u"DrugCode")}));
    byFields.push_back(toText(get(field, u"Value")));
    prices.push_back(valueOf(byDefault(rs, {Variant(u"Price")})));
    get(rs, u"MoveNext");
  }
  const std::vector<Text> codes = {u"AMX500", u"PCM250", u"IBU400"};
  EXPECT_EQ(byName, codes);
  EXPECT_EQ(byIndex, codes);
  EXPECT_EQ(byFields, codes);
  // The NULL price has to arrive as a null Variant, not as zero or an empty one.
  EXPECT_EQ(prices, (std::vector<Variant>{Variant(2.5), Variant(0.75), Variant::null()}));
  // Read after the loop has reached EOF: the count is the total, not the rows left, and running
  // off the end does not close the set.
  EXPECT_EQ(get(rs, u"RecordCount"), Variant(std::int32_t{3}));
  EXPECT_EQ(get(rs, u"State"), Variant(std::int32_t{adStateOpen}));
}

TEST_F(ResultSetTest, MovesBothWaysAndReportsTheEnds) {
  RefPtr<Object> rs = open(2);
  EXPECT_EQ(get(rs, u"BOF"), Variant(false));
  get(rs, u"MoveLast");
  EXPECT_EQ(valueOf(byDefault(rs, {Variant(u"Qty")})), Variant(std::int32_t{3}));
  get(rs, u"MovePrevious");
  get(rs, u"MovePrevious");
  // From the last row (qty 3) the first step back lands on qty 2 and the second goes before it.
  // Only a further step is an error, and MoveFirst recovers from there.
  EXPECT_EQ(get(rs, u"BOF"), Variant(true));
  EXPECT_EQ(errorOf(rs, u"MovePrevious"), adErrNoCurrentRecord);
  get(rs, u"MoveFirst");
  EXPECT_EQ(valueOf(byDefault(rs, {Variant(u"Qty")})), Variant(std::int32_t{2}));
  get(rs, u"MoveLast");
  get(rs, u"MoveNext");
  EXPECT_EQ(get(rs, u"EOF"), Variant(true));
  EXPECT_EQ(errorOf(rs, u"MoveNext"), adErrNoCurrentRecord);
  // Fetching the field succeeds even with no current row; it is reading its Value that fails.
  RefPtr<Object> field = object(byDefault(rs, {Variant(u"Qty")}));
  EXPECT_EQ(errorOf(field, u"Value"), adErrNoCurrentRecord);

  // With no rows at all, both ends are reported at once.
  RefPtr<Object> empty = open(9);
  EXPECT_EQ(get(empty, u"EOF"), Variant(true));
  EXPECT_EQ(get(empty, u"BOF"), Variant(true));
  EXPECT_EQ(get(empty, u"RecordCount"), Variant(std::int32_t{0}));
}

TEST_F(ResultSetTest, TheFieldsCollectionCountsNamesAndTypesItsFields) {
  RefPtr<Object> rs = open(1);
  RefPtr<Object> fields = object(get(rs, u"Fields"));
  EXPECT_EQ(get(fields, u"Count"), Variant(std::int32_t{3}));
  std::vector<Text> names;
  for (std::int32_t i = 0; i < 3; ++i) {
    RefPtr<Object> field = object(byDefault(fields, {Variant(i)}));
    names.push_back(toText(get(field, u"Name")));
  }
  EXPECT_EQ(names, (std::vector<Text>{u"DrugCode", u"Qty", u"Price"}));
  // The column's data type (adVarWChar for a TEXT column), not the value's.
  EXPECT_EQ(get(object(get(fields, u"Item", {Variant(u"DrugCode")})), u"Type"), Variant(std::int32_t{202}));
  // An index given as a double or 16-bit number is a position too.
  EXPECT_EQ(get(object(get(fields, u"Item", {Variant(1.0)})), u"Name"), Variant(u"Qty"));
  EXPECT_EQ(get(object(byDefault(rs, {Variant(std::int16_t{2})})), u"Name"), Variant(u"Price"));
}

TEST_F(ResultSetTest, MissingFieldsAndClosedSetsFailWithAdosNumbers) {
  RefPtr<Object> rs = open(1);
  RefPtr<Object> fields = object(get(rs, u"Fields"));
  // Three columns occupy positions 0 to 2, so 3 is the first one past the end. Null and empty must
  // not be converted to 0, which would silently return DrugCode.
  for (const Variant& index : {Variant(u"NoSuchColumn"), Variant(std::int32_t{3}),
                               Variant(std::int32_t{-1}), Variant::null(), Variant()}) {
    EXPECT_EQ(errorOf(rs, u"Fields", {index}), adErrItemNotFound);
    EXPECT_EQ(errorOf(fields, u"Item", {index}), adErrItemNotFound);
  }
  // Leaving the index out is a different error from giving one that matches nothing.
  EXPECT_EQ(errorOf(fields, u"Item"), 449);

  get(rs, u"Close");
  // State stays readable on a closed set, while RecordCount and a second Close fail.
  EXPECT_EQ(get(rs, u"State"), Variant(std::int32_t{adStateClosed}));
  EXPECT_EQ(errorOf(rs, u"RecordCount"), adErrObjectClosed);
  EXPECT_EQ(errorOf(rs, u"Close"), adErrObjectClosed);
}

TEST_F(ResultSetTest, FieldsTakenEarlierSeeTheRefilledSet) {
  // Two references to one object: open() needs the Recordset type to refill it, and the helpers
  // take an Object.
  auto recordset = open(1);
  RefPtr<Object> rs = recordset;
  RefPtr<Object> field = object(byDefault(rs, {Variant(u"DrugCode")}));
  EXPECT_EQ(get(field, u"Value"), Variant(u"AMX500"));
  get(rs, u"MoveNext");
  // The field follows the set's current row instead of keeping the value it had when fetched.
  EXPECT_EQ(get(field, u"Value"), Variant(u"PCM250"));

  // A list method closes and reopens the same object: references already
  // handed out read the new rows.
  open(3, recordset);
  EXPECT_EQ(get(field, u"Value"), Variant(u"IBU400"));
  EXPECT_EQ(get(rs, u"RecordCount"), Variant(std::int32_t{1}));
}

TEST_F(ResultSetTest, TheResultSetInterfacesHaveNoClass) {
  EXPECT_EQ(createObject(u"Quillmere.Recordset"), nullptr);
  EXPECT_EQ(createObject(u"Quillmere.Fields"), nullptr);
  EXPECT_EQ(createObject(u"Quillmere.Field"), nullptr);
  RefPtr<Object> rs = open(1);
  // Fields is itself the default member, which is why rs(x) and rs.Fields(x) give the same field.
  EXPECT_EQ(idOfName(*rs, u"fields"), kDispIdValue);
  // EOF exists but cannot be assigned, and that is reported as a missing member. The raw hr is
  // compared here, not the ADO error number.
  EXPECT_EQ(invoke(*rs, idOfName(*rs, u"EOF"), InvokeKind::PropertyLet, {Variant(true)}).hr,
            kDispMemberNotFound);
  EXPECT_EQ(invoke(*rs, idOfName(*rs, u"MoveNext"), kMethod, {Variant(1)}).hr, kDispBadParamCount);
  EXPECT_EQ(invoke(*rs, idOfName(*rs, u"EOF"), kGet).value.type(), VarType::Bool);
}

}  // namespace
}  // namespace quillmere::automation
