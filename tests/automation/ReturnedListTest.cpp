// A returned list used as a client program uses its result set, through the
// automation surface, over real lists of the demo database: the postings of
// patient 260101 (six rows: AMX500 9, CTX1G 3, AMX500 6 returned with a
// remark, CTX1G 6, PCM500 8, AML5 5), the patient's profile (five rows, the
// stop date null in all but the last, AMX500) and an empty list.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "automation/ResultSet.h"
#include "quillmere/Automation.h"
#include "quillmere/Convert.h"
#include "quillmere/DemoDatabase.h"
#include "quillmere/Recordset.h"
#include "support/TestDatabase.h"

namespace quillmere::automation {
namespace {

constexpr auto kCall = InvokeKind::Method | InvokeKind::PropertyGet;
constexpr auto kLet = InvokeKind::PropertyLet;

Variant i32(std::int32_t v) { return Variant(v); }

class ReturnedList : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto path = dir.path() / "inventory.db";
    createDemoDatabase(path.string());
    root = createObject(u"Quillmere.clsDrug");
    ASSERT_EQ(get(root, u"InitConnect", {Variant(u"Provider=SQLite;Data Source=" + fromUtf8(path.string()))}),
              Variant(true));
    drug = object(get(root, u"Drug"));
    rs = postings();
  }

  RefPtr<Object> postings(const char16_t* patient = u"260101") {
    return object(get(drug, u"ListPostedDrugs", {Variant(patient)}));
  }

  RefPtr<Object> profile() { return object(get(drug, u"ListProfile", {Variant(u"260101"), Variant(u"")})); }

  static Variant get(const RefPtr<Object>& obj, const char16_t* name, std::initializer_list<Argument> args = {}) {
    return callByName(*obj, name, kCall, args);
  }
  static void let(const RefPtr<Object>& obj, const char16_t* name, const Variant& value) {
    callByName(*obj, name, kLet, {value});
  }
  // Err.Number and Err.Source after the call, 0 when it succeeded.
  static std::pair<std::int32_t, Text> failure(const RefPtr<Object>& obj, const char16_t* name, InvokeKind kind,
                                               std::span<const Argument> args = {}) {
    InvokeResult r = invoke(*obj, idOfName(*obj, name), kind, args);
    return {r.ok() ? 0 : r.errorNumber(), r.exception.source};
  }
  static std::pair<std::int32_t, Text> failure(const RefPtr<Object>& obj, const char16_t* name, InvokeKind kind,
                                               std::initializer_list<Argument> args) {
    return failure(obj, name, kind, std::span<const Argument>(args.begin(), args.size()));
  }
  static std::int32_t errorOf(const RefPtr<Object>& obj, const char16_t* name, InvokeKind kind,
                              std::span<const Argument> args = {}) {
    return failure(obj, name, kind, args).first;
  }
  static std::int32_t errorOf(const RefPtr<Object>& obj, const char16_t* name, InvokeKind kind,
                              std::initializer_list<Argument> args) {
    return failure(obj, name, kind, args).first;
  }
  static RefPtr<Object> object(const Variant& v) {
    EXPECT_EQ(v.type(), VarType::Object);
    return v.type() == VarType::Object ? v.object() : RefPtr<Object>();
  }
  static Variant field(const RefPtr<Object>& rs, const char16_t* name) {
    return valueOf(get(rs, u"Fields", {Variant(name)}));
  }
  // One column from the current row to EOF, as text.
  static std::vector<Text> walk(const RefPtr<Object>& rs, const char16_t* column = u"DrugCode") {
    std::vector<Text> out;
    for (int guard = 0; !toBool(get(rs, u"EOF")) && guard < 100; ++guard, get(rs, u"MoveNext"))
      out.push_back(toTextOrEmpty(field(rs, column)));
    return out;
  }
  static std::int32_t position(const RefPtr<Object>& rs) { return toInt32(get(rs, u"AbsolutePosition")); }

  test::TempDirectory dir;
  RefPtr<Object> root, drug, rs;
};

using Texts = std::vector<Text>;

TEST_F(ReturnedList, DescribesItselfAsAStaticReadOnlyClientSideResultSet) {
  struct Case {
    const char16_t* member;
    std::vector<Variant> args;
    Variant expected;
  };
  const Case cases[] = {
      {u"State", {}, i32(adStateOpen)},
      {u"RecordCount", {}, i32(6)},
      {u"BOF", {}, Variant(false)},
      {u"EOF", {}, Variant(false)},
      {u"CursorLocation", {}, i32(adUseClient)},
      {u"CursorType", {}, i32(adOpenStatic)},
      {u"LockType", {}, i32(adLockReadOnly)},
      {u"MaxRecords", {}, i32(0)},
      {u"EditMode", {}, i32(adEditNone)},
      {u"Status", {}, i32(adRecUnmodified)},
      {u"AbsolutePosition", {}, i32(1)},
      {u"PageSize", {}, i32(10)},
      {u"PageCount", {}, i32(1)},
      {u"AbsolutePage", {}, i32(1)},
      {u"Filter", {}, i32(adFilterNone)},
      {u"Sort", {}, Variant(u"")},
      {u"Source", {}, Variant(u"Inventory.dbo.Drug_ListPostedDrugs '260101','1','',''")},
      {u"ActiveConnection", {}, Variant::nothing()},
      {u"NextRecordset", {}, Variant::nothing()},
      {u"Supports", {i32(adBookmark | adApproxPosition | adFind | adMovePrevious | adHoldRecords)}, Variant(true)},
      {u"Supports", {i32(0x1000400)}, Variant(false)},   // adAddNew
      {u"Supports", {i32(0x1008000)}, Variant(false)},   // adUpdate
      {u"Supports", {i32(0x1000800)}, Variant(false)},   // adDelete
      {u"Supports", {i32(0x20000)}, Variant(false)},     // adResync
  };
  for (const Case& c : cases) {
    std::vector<Argument> args(c.args.begin(), c.args.end());
    InvokeResult r = invoke(*rs, idOfName(*rs, c.member), kCall, args);
    ASSERT_TRUE(r.ok()) << test::u8(c.member) << " " << r.errorNumber();
    EXPECT_EQ(r.value, c.expected) << test::u8(c.member);
  }
}

TEST_F(ReturnedList, AFilterChoosesTheRowsThatTheCountAndTheWalkSee) {
  struct Case {
    const char16_t* criteria;
    Texts codes;
  };
  const Case cases[] = {
      {u"DrugCode = 'AMX500'", {u"AMX500", u"AMX500"}},
      {u"drugcode='amx500'", {u"AMX500", u"AMX500"}},
      {u"DrugCode <> 'AMX500'", {u"CTX1G", u"CTX1G", u"PCM500", u"AML5"}},
      {u"Quantity > 6", {u"AMX500", u"PCM500"}},
      {u"Quantity <= 5", {u"CTX1G", u"AML5"}},
      {u"Amount >= 315.9", {u"CTX1G", u"CTX1G"}},
      {u"Quantity >= 6 AND DrugCode LIKE 'C*'", {u"CTX1G"}},
      {u"DrugCode LIKE '%5%'", {u"AMX500", u"AMX500", u"PCM500", u"AML5"}},
      {u"DrugCode LIKE 'a*0'", {u"AMX500", u"AMX500"}},
      {u"DrugCode = 'PCM500' OR DrugCode = 'AML5'", {u"PCM500", u"AML5"}},
      {u"(DrugCode = 'AMX500' OR DrugCode = 'CTX1G') AND NetQuantity < 0", {u"AMX500"}},
      {u"Remark = 'Unused after shift to ceftriaxone'", {u"AMX500"}},
      {u"[Remark] = 'unused after shift to ceftriaxone'", {u"AMX500"}},
      {u"RefNum = 'PH''10431'", {}},
      {u"TransDate > #1/1/2000#", {u"AMX500", u"CTX1G", u"AMX500", u"CTX1G", u"PCM500", u"AML5"}},
      {u"TransDate < #1/1/2000#", {}},
  };
  for (const Case& c : cases) {
    let(rs, u"Filter", Variant(c.criteria));
    EXPECT_EQ(get(rs, u"Filter"), Variant(c.criteria));
    EXPECT_EQ(get(rs, u"RecordCount"), i32(static_cast<std::int32_t>(c.codes.size()))) << test::u8(c.criteria);
    EXPECT_EQ(walk(rs), c.codes) << test::u8(c.criteria);
    let(rs, u"Filter", i32(adFilterNone));
  }
  let(rs, u"Filter", Variant(u"DrugCode = 'CTX1G'"));
  let(rs, u"Filter", i32(adFilterNone));
  EXPECT_EQ(get(rs, u"Filter"), i32(adFilterNone));
  EXPECT_EQ(get(rs, u"RecordCount"), i32(6));
  EXPECT_EQ(position(rs), 1);
}

TEST_F(ReturnedList, CriteriaThatDoNotReadAreRefusedAndLeaveTheFilterAsItWas) {
  struct Case {
    Variant criteria;
    std::int32_t error;
  };
  const Case cases[] = {
      {Variant(u"NoSuchColumn = 1"), adErrItemNotFound},
      {Variant(u"DrugCode ="), adErrInvalidArgument},
      {Variant(u"DrugCode 'AMX500'"), adErrInvalidArgument},
      {Variant(u"(DrugCode = 'AMX500'"), adErrInvalidArgument},
      {Variant(u"DrugCode = 'AMX500"), adErrInvalidArgument},
      {Variant(u"DrugCode LIKE 5"), adErrInvalidArgument},
      {Variant(u"Quantity > Null"), adErrInvalidArgument},
      {Variant(u"TransDate = #not a date#"), adErrInvalidArgument},
      {Variant(u"DrugCode = 'AMX500' AND"), adErrInvalidArgument},
      {Variant(std::u16string(100, u'(') + u"DrugCode = 'X'" + std::u16string(100, u')')), adErrInvalidArgument},
      {i32(1), adErrInvalidArgument},  // adFilterPendingRecords
  };
  let(rs, u"Filter", Variant(u"DrugCode = 'CTX1G'"));
  for (const Case& c : cases) {
    auto [number, source] = failure(rs, u"Filter", kLet, {c.criteria});
    EXPECT_EQ(number, c.error) << test::u8(toTextOrEmpty(c.criteria));
    EXPECT_EQ(source, u"ADODB.Recordset");
    EXPECT_EQ(get(rs, u"RecordCount"), i32(2));
  }
}

TEST_F(ReturnedList, SortOrdersTheRowsStablyAndCombinesWithTheFilter) {
  struct Case {
    const char16_t* sort;
    const char16_t* column;
    Texts values;
  };
  const Case cases[] = {
      {u"DrugCode", u"DrugCode", {u"AML5", u"AMX500", u"AMX500", u"CTX1G", u"CTX1G", u"PCM500"}},
      {u"DrugCode DESC, EntryID DESC", u"EntryID", {u"5", u"4", u"2", u"3", u"1", u"6"}},
      {u"drugcode asc, entryid desc", u"EntryID", {u"6", u"3", u"1", u"4", u"2", u"5"}},
      // Numbers by value (9 after 8), ties in the answer's order.
      {u"Quantity", u"EntryID", {u"2", u"6", u"3", u"4", u"5", u"1"}},
      {u"[Amount] DESC", u"EntryID", {u"4", u"2", u"1", u"3", u"6", u"5"}},
      // Empty texts first.
      {u"Remark DESC", u"EntryID", {u"3", u"1", u"2", u"4", u"5", u"6"}},
      {u"Remark", u"EntryID", {u"1", u"2", u"4", u"5", u"6", u"3"}},
      {u"", u"EntryID", {u"1", u"2", u"3", u"4", u"5", u"6"}},
  };
  for (const Case& c : cases) {
    get(rs, u"MoveLast");
    let(rs, u"Sort", Variant(c.sort));
    EXPECT_EQ(get(rs, u"Sort"), Variant(c.sort));
    EXPECT_EQ(walk(rs, c.column), c.values) << test::u8(c.sort);
  }
  let(rs, u"Sort", Variant(u"Quantity DESC"));
  let(rs, u"Filter", Variant(u"DrugCode LIKE 'A*'"));
  EXPECT_EQ(walk(rs, u"EntryID"), (Texts{u"1", u"3", u"6"}));
  EXPECT_EQ(errorOf(rs, u"Sort", kLet, {Variant(u"NoSuchColumn")}), adErrItemNotFound);
  EXPECT_EQ(errorOf(rs, u"Sort", kLet, {Variant(u"DrugCode SIDEWAYS")}), adErrInvalidArgument);
  EXPECT_EQ(get(rs, u"Sort"), Variant(u"Quantity DESC"));
}

TEST_F(ReturnedList, NullsMatchOnlyNullAndSortFirst) {
  RefPtr<Object> list = profile();
  struct Case {
    const char16_t* filter;
    const char16_t* sort;
    Texts codes;
  };
  const Case cases[] = {
      {u"StopDate = Null", u"", {u"CTX1G", u"PCM500", u"AML5", u"NSS1L"}},
      {u"StopDate <> Null", u"", {u"AMX500"}},
      // A null is neither equal nor unequal to a value.
      {u"StopDate <> '1/1/2000'", u"", {u"AMX500"}},
      {u"StopDate > #1/1/2000# OR DrugCode = 'AML5'", u"", {u"AML5", u"AMX500"}},
      {u"", u"StopDate DESC", {u"AMX500", u"CTX1G", u"PCM500", u"AML5", u"NSS1L"}},
      {u"", u"StopDate, ProfileID DESC", {u"NSS1L", u"AML5", u"PCM500", u"CTX1G", u"AMX500"}},
  };
  for (const Case& c : cases) {
    let(list, u"Filter", Variant(c.filter));
    let(list, u"Sort", Variant(c.sort));
    EXPECT_EQ(walk(list), c.codes) << test::u8(c.filter) << test::u8(c.sort);
  }
}

TEST_F(ReturnedList, FindMovesToTheNextMatchInEitherDirection) {
  struct Case {
    std::int32_t from;  // AbsolutePosition before the call
    const char16_t* criteria;
    std::vector<Argument> more;  // SkipRecords, SearchDirection, Start
    std::int32_t expected;       // AbsolutePosition after it
  };
  const Case cases[] = {
      {1, u"DrugCode = 'AMX500'", {}, 1},  // the current row counts
      {1, u"DrugCode = 'AMX500'", {i32(1)}, 3},
      {1, u"DrugCode = 'PCM500'", {}, 5},
      {1, u"DrugCode = 'NOPE'", {}, adPosEOF},
      {6, u"DrugCode = 'CTX1G'", {i32(0), i32(adSearchBackward)}, 4},
      {4, u"DrugCode = 'CTX1G'", {i32(1), i32(adSearchBackward)}, 2},
      {6, u"DrugCode = 'NOPE'", {i32(0), i32(adSearchBackward)}, adPosBOF},
      {6, u"Quantity > 5", {i32(0), i32(adSearchForward), i32(adBookmarkFirst)}, 1},
      {1, u"Quantity < 6", {i32(0), i32(adSearchBackward), i32(adBookmarkLast)}, 6},
      {1, u"DrugCode LIKE 'CTX*'", {Argument::omitted(), Argument::omitted(), i32(adBookmarkCurrent)}, 2},
  };
  for (const Case& c : cases) {
    let(rs, u"AbsolutePosition", i32(c.from));
    std::vector<Argument> args{Variant(c.criteria)};
    args.insert(args.end(), c.more.begin(), c.more.end());
    callByName(*rs, u"Find", InvokeKind::Method, args);
    EXPECT_EQ(position(rs), c.expected) << test::u8(c.criteria) << " from " << c.from;
  }
  // A bookmark as the start.
  let(rs, u"AbsolutePosition", i32(3));
  Variant third = get(rs, u"Bookmark");
  get(rs, u"MoveFirst");
  callByName(*rs, u"Find", InvokeKind::Method, {Variant(u"DrugCode = 'CTX1G'"), i32(0), i32(1), third});
  EXPECT_EQ(position(rs), 4);
  // One clause only; at EOF there is nothing to search from.
  EXPECT_EQ(errorOf(rs, u"Find", InvokeKind::Method, {Variant(u"Quantity > 1 AND Quantity < 9")}),
            adErrInvalidArgument);
  EXPECT_EQ(errorOf(rs, u"Find", InvokeKind::Method, {Variant(u"Quantity > 1"), i32(0), i32(2)}),
            adErrInvalidArgument);
  callByName(*rs, u"Find", InvokeKind::Method, {Variant(u"DrugCode = 'NOPE'")});
  EXPECT_EQ(errorOf(rs, u"Find", InvokeKind::Method, {Variant(u"DrugCode = 'AMX500'")}), adErrNoCurrentRecord);
}

TEST_F(ReturnedList, MovePositionsAndPagesCountAmongTheVisibleRows) {
  struct Step {
    const char16_t* member;
    InvokeKind kind;
    std::vector<Argument> args;
    std::int32_t position;  // AbsolutePosition after the step
    std::int32_t page;      // AbsolutePage after it
  };
  const Step steps[] = {
      {u"Move", InvokeKind::Method, {i32(2)}, 3, 1},
      {u"PageSize", kLet, {i32(4)}, 3, 1},
      {u"Move", InvokeKind::Method, {i32(2)}, 5, 2},
      {u"Move", InvokeKind::Method, {i32(-1), i32(adBookmarkLast)}, 5, 2},
      {u"Move", InvokeKind::Method, {i32(1), i32(adBookmarkFirst)}, 2, 1},
      {u"Move", InvokeKind::Method, {i32(10)}, adPosEOF, adPosEOF},
      {u"AbsolutePage", kLet, {i32(2)}, 5, 2},
      {u"Move", InvokeKind::Method, {i32(-10)}, adPosBOF, adPosBOF},
      {u"AbsolutePosition", kLet, {i32(6)}, 6, 2},
      {u"Move", InvokeKind::Method, {i32(0)}, 6, 2},
      {u"MoveFirst", InvokeKind::Method, {}, 1, 1},
      {u"PageSize", kLet, {i32(1)}, 1, 1},
      {u"AbsolutePage", kLet, {i32(6)}, 6, 6},
  };
  for (const Step& s : steps) {
    callByName(*rs, s.member, s.kind, s.args);
    EXPECT_EQ(position(rs), s.position) << test::u8(s.member);
    EXPECT_EQ(get(rs, u"AbsolutePage"), i32(s.page)) << test::u8(s.member);
  }
  EXPECT_EQ(get(rs, u"PageCount"), i32(6));
  let(rs, u"PageSize", i32(4));
  EXPECT_EQ(get(rs, u"PageCount"), i32(2));
  let(rs, u"Filter", Variant(u"DrugCode = 'CTX1G'"));
  EXPECT_EQ(get(rs, u"PageCount"), i32(1));
  EXPECT_EQ(field(rs, u"EntryID"), i32(2));

  struct Refusal {
    const char16_t* member;
    InvokeKind kind;
    std::vector<Argument> args;
    std::int32_t error;
  };
  const Refusal refusals[] = {
      {u"AbsolutePage", kLet, {i32(2)}, adErrInvalidArgument},
      {u"AbsolutePage", kLet, {i32(0)}, adErrInvalidArgument},
      {u"AbsolutePosition", kLet, {i32(3)}, adErrInvalidArgument},
      {u"PageSize", kLet, {i32(0)}, adErrInvalidArgument},
      {u"Move", InvokeKind::Method, {i32(5)}, 0},  // to EOF
      {u"Move", InvokeKind::Method, {i32(1)}, adErrNoCurrentRecord},
      {u"MoveNext", InvokeKind::Method, {}, adErrNoCurrentRecord},
      {u"Bookmark", InvokeKind::PropertyGet, {}, adErrNoCurrentRecord},
      {u"Status", InvokeKind::PropertyGet, {}, adErrNoCurrentRecord},
  };
  for (const Refusal& r : refusals) {
    InvokeResult result = invoke(*rs, idOfName(*rs, r.member), r.kind, r.args);
    EXPECT_EQ(result.ok() ? 0 : result.errorNumber(), r.error) << test::u8(r.member);
  }
}

TEST_F(ReturnedList, BookmarksNameRowsWhateverTheFilterAndSort) {
  get(rs, u"Move", {i32(2)});
  const Variant third = get(rs, u"Bookmark");
  get(rs, u"MoveLast");
  const Variant sixth = get(rs, u"Bookmark");
  EXPECT_EQ(get(rs, u"CompareBookmarks", {third, sixth}), i32(adCompareLessThan));
  EXPECT_EQ(get(rs, u"CompareBookmarks", {sixth, third}), i32(adCompareGreaterThan));
  EXPECT_EQ(get(rs, u"CompareBookmarks", {third, third}), i32(adCompareEqual));
  let(rs, u"Bookmark", third);
  EXPECT_EQ(field(rs, u"EntryID"), i32(3));

  let(rs, u"Sort", Variant(u"EntryID DESC"));
  let(rs, u"Bookmark", third);
  EXPECT_EQ(position(rs), 4);
  EXPECT_EQ(get(rs, u"Bookmark"), third);
  // In the sorted order the sixth row comes first.
  EXPECT_EQ(get(rs, u"CompareBookmarks", {third, sixth}), i32(adCompareGreaterThan));

  let(rs, u"Filter", Variant(u"DrugCode = 'AML5'"));
  EXPECT_EQ(errorOf(rs, u"Bookmark", kLet, {third}), adErrInvalidArgument);  // hidden by the filter
  for (const Variant& junk : {Variant(u"x"), Variant(1.5), Variant(0.0), Variant(true)})
    EXPECT_EQ(errorOf(rs, u"Bookmark", kLet, {junk}), adErrInvalidArgument);
}

TEST_F(ReturnedList, GetRowsHandsOutFieldsByRowsAndMovesPastThem) {
  struct Case {
    std::int32_t from;  // AbsolutePosition
    std::vector<Argument> args;
    std::int32_t fields, rows;
    Variant firstValue;  // array(0, 0)
    std::int32_t after;  // AbsolutePosition after the call
  };
  const Case cases[] = {
      {1, {}, 16, 6, i32(1), adPosEOF},
      {2, {i32(2)}, 16, 2, i32(2), 4},
      {5, {i32(100)}, 16, 2, i32(5), adPosEOF},
      {1, {i32(3), Argument::omitted(), Variant(u"drugcode")}, 1, 3, Variant(u"AMX500"), 4},
      {1, {i32(adGetRowsRest), i32(adBookmarkLast), i32(3)}, 1, 1, Variant(u"AML5"), adPosEOF},
  };
  for (const Case& c : cases) {
    let(rs, u"AbsolutePosition", i32(c.from));
    Variant v = callByName(*rs, u"GetRows", InvokeKind::Method, c.args);
    auto array = refCast<RowArray>(object(v));
    ASSERT_TRUE(array);
    EXPECT_EQ(array->block().fields, c.fields);
    EXPECT_EQ(array->block().rows, c.rows);
    EXPECT_EQ(array->block().value(0, 0), c.firstValue);
    EXPECT_EQ(position(rs), c.after);
  }
  get(rs, u"MoveFirst");
  auto all = refCast<RowArray>(object(get(rs, u"GetRows")));
  EXPECT_EQ(all->block().value(14, 2), Variant(u"Unused after shift to ceftriaxone"));  // Remark of row 3
  auto stops = refCast<RowArray>(object(get(profile(), u"GetRows", {i32(adGetRowsRest), Argument::omitted(),
                                                                     Variant(u"StopDate")})));
  ASSERT_EQ(stops->block().rows, 5);
  EXPECT_TRUE(stops->block().value(0, 0).isNull());
  EXPECT_EQ(stops->block().value(0, 4).type(), VarType::Text);
  EXPECT_EQ(errorOf(rs, u"GetRows", InvokeKind::Method), adErrNoCurrentRecord);
  get(rs, u"MoveFirst");
  EXPECT_EQ(errorOf(rs, u"GetRows", InvokeKind::Method, {i32(1), Argument::omitted(), Variant(u"Nope")}),
            adErrItemNotFound);
}

TEST_F(ReturnedList, GetStringJoinsTheValuesAsText) {
  let(rs, u"Filter", Variant(u"DrugCode LIKE 'A*'"));
  let(rs, u"Sort", Variant(u"EntryID"));
  RefPtr<Object> fields = object(get(rs, u"Fields"));
  EXPECT_EQ(get(fields, u"Count"), i32(16));
  // Every column: tabs between, a carriage return after each row, nulls empty.
  const Text all = toText(get(rs, u"GetString"));
  EXPECT_EQ(std::count(all.begin(), all.end(), u'\r'), 3);
  EXPECT_EQ(std::count(all.begin(), all.end(), u'\t'), 3 * 15);
  EXPECT_TRUE(toBool(get(rs, u"EOF")));
  EXPECT_EQ(errorOf(rs, u"GetString", InvokeKind::Method), adErrNoCurrentRecord);

  // Two rows of the profile, whose stop dates are null.
  RefPtr<Object> list = profile();
  let(list, u"Filter", Variant(u"DrugCode LIKE 'CTX*' OR DrugCode = 'PCM500'"));
  const Text two = toText(callByName(*list, u"GetString", InvokeKind::Method,
                                     {i32(adClipString), i32(2), Variant(u"|"), Variant(u";"), Variant(u"(null)")}));
  EXPECT_EQ(two.substr(0, 10), u"1|260101|C");
  EXPECT_NE(two.find(u"|(null)|Dr. Ramos|A|Skin test negative;2|260101|PCM500|"), Text::npos);
  EXPECT_EQ(two.substr(two.size() - 22), u"|For fever above 38 C;");
  EXPECT_EQ(std::count(two.begin(), two.end(), u';'), 2);
  EXPECT_EQ(errorOf(rs, u"GetString", InvokeKind::Method, {i32(1)}), adErrInvalidArgument);
}

TEST_F(ReturnedList, FieldsAreTypedByTheirColumnsForEveryRow) {
  struct Case {
    const char16_t* column;
    std::int32_t type, definedSize;
    std::int16_t precision, scale;
    std::int32_t attributes;
  };
  constexpr std::int32_t nullable = adFldIsNullable | adFldMayBeNull;
  const Case cases[] = {
      {u"EntryID", 3, 4, 10, 255, adFldFixed | nullable},  // INTEGER
      {u"RefNum", 202, -1, 255, 255, nullable},            // TEXT
      {u"TransDate", 202, -1, 255, 255, nullable},
      {u"Quantity", 5, 8, 15, 255, adFldFixed | nullable},  // REAL
      {u"Remark", 202, -1, 255, 255, nullable},
      {u"NetQuantity", 5, 8, 15, 255, adFldFixed | nullable},  // an expression: by its values
  };
  for (const Case& c : cases) {
    for (std::int32_t row : {1, 3}) {
      let(rs, u"AbsolutePosition", i32(row));
      RefPtr<Object> f = object(get(rs, u"Fields", {Variant(c.column)}));
      const std::string at = test::u8(c.column) + " row " + std::to_string(row);
      EXPECT_EQ(get(f, u"Type"), i32(c.type)) << at;
      EXPECT_EQ(get(f, u"DefinedSize"), i32(c.definedSize)) << at;
      EXPECT_EQ(get(f, u"Precision"), Variant(c.precision)) << at;
      EXPECT_EQ(get(f, u"NumericScale"), Variant(c.scale)) << at;
      EXPECT_EQ(get(f, u"Attributes"), i32(c.attributes)) << at;
      EXPECT_EQ(get(f, u"OriginalValue"), get(f, u"Value")) << at;
      EXPECT_EQ(get(f, u"UnderlyingValue"), get(f, u"Value")) << at;
    }
  }
  // A column that is null in the first row is typed by its declaration.
  RefPtr<Object> stop = object(get(profile(), u"Fields", {Variant(u"StopDate")}));
  EXPECT_TRUE(get(stop, u"Value").isNull());
  EXPECT_EQ(get(stop, u"Type"), i32(202));
  EXPECT_EQ(get(stop, u"ActualSize"), i32(0));
  let(rs, u"AbsolutePosition", i32(3));
  EXPECT_EQ(get(object(get(rs, u"Fields", {Variant(u"Remark")})), u"ActualSize"),
            i32(2 * static_cast<std::int32_t>(Text(u"Unused after shift to ceftriaxone").size())));
  EXPECT_EQ(get(object(get(rs, u"Fields", {Variant(u"Quantity")})), u"ActualSize"), i32(8));
  let(rs, u"AbsolutePosition", i32(1));
  EXPECT_EQ(get(object(get(rs, u"Fields", {Variant(u"Remark")})), u"ActualSize"), i32(0));
  get(rs, u"MoveLast");
  get(rs, u"MoveNext");
  RefPtr<Object> f = object(get(rs, u"Fields", {Variant(u"Remark")}));
  EXPECT_EQ(get(f, u"Type"), i32(202));  // no current row: the column is still typed
  auto [number, source] = failure(f, u"Value", kCall);
  EXPECT_EQ(number, adErrNoCurrentRecord);
  EXPECT_EQ(source, u"ADODB.Field");
  EXPECT_EQ(errorOf(f, u"ActualSize", kCall), adErrNoCurrentRecord);
}

TEST_F(ReturnedList, ForEachWalksTheFieldsInOrder) {
  RefPtr<Object> fields = object(get(rs, u"Fields"));
  Variant e = callByName(*fields, u"_NewEnum", kCall);
  auto enumerator = refCast<VariantEnumerator>(object(e));
  ASSERT_TRUE(enumerator);
  Texts names;
  for (Variant f; enumerator->next(f);) names.push_back(toText(get(object(f), u"Name")));
  ASSERT_EQ(names.size(), 16u);
  EXPECT_EQ(names[0], u"EntryID");
  EXPECT_EQ(names[15], u"PostedAt");
  enumerator->reset();
  EXPECT_EQ(enumerator->skip(15), 15u);
  RefPtr<VariantEnumerator> copy = enumerator->clone();
  Variant last;
  ASSERT_TRUE(copy->next(last));
  EXPECT_EQ(get(object(last), u"Name"), Variant(u"PostedAt"));
  EXPECT_FALSE(copy->next(last));
  EXPECT_EQ(enumerator->skip(5), 1u);
  get(fields, u"Refresh");
  EXPECT_EQ(get(fields, u"Count"), i32(16));
  EXPECT_EQ(idOfName(*fields, u"_NewEnum"), -4);  // DISPID_NEWENUM, which For Each asks for
}

TEST_F(ReturnedList, MembersThatWouldChangeTheRowsRefuse) {
  RefPtr<Object> value = object(get(rs, u"Fields", {Variant(u"DrugCode")}));
  struct Case {
    RefPtr<Object> target;
    const char16_t* member;
    InvokeKind kind;
    std::vector<Argument> args;
  };
  const Case cases[] = {
      {rs, u"AddNew", InvokeKind::Method, {}},
      {rs, u"AddNew", InvokeKind::Method, {Variant(u"DrugCode"), Variant(u"X")}},
      {rs, u"Update", InvokeKind::Method, {}},
      {rs, u"Delete", InvokeKind::Method, {}},
      {rs, u"CancelUpdate", InvokeKind::Method, {}},
      {rs, u"UpdateBatch", InvokeKind::Method, {}},
      {rs, u"CancelBatch", InvokeKind::Method, {}},
      {rs, u"Resync", InvokeKind::Method, {}},
      {rs, u"Requery", InvokeKind::Method, {}},
      {value, u"Value", kLet, {Variant(u"X")}},
  };
  for (const Case& c : cases) {
    auto [number, source] = failure(c.target, c.member, c.kind, c.args);
    EXPECT_EQ(number, adErrFeatureNotAvailable) << test::u8(c.member);
    EXPECT_EQ(source, u"ADODB.Recordset") << test::u8(c.member);
  }
  EXPECT_EQ(field(rs, u"DrugCode"), Variant(u"AMX500"));
  EXPECT_EQ(get(rs, u"RecordCount"), i32(6));
  // Settings that only an open list refuses.
  EXPECT_EQ(errorOf(rs, u"CursorLocation", kLet, {i32(adUseServer)}), adErrObjectOpen);
  EXPECT_EQ(errorOf(rs, u"MaxRecords", kLet, {i32(2)}), adErrObjectOpen);
  EXPECT_EQ(errorOf(rs, u"LockType", kLet, {i32(adLockOptimistic)}), adErrObjectOpen);
  EXPECT_EQ(errorOf(rs, u"Source", kLet, {Variant(u"SELECT 1")}), adErrObjectOpen);
  EXPECT_EQ(errorOf(rs, u"Clone", InvokeKind::Method, {i32(adLockOptimistic)}), adErrInvalidArgument);
}

TEST_F(ReturnedList, AnEmptyListIsAtBothEndsAndRefusesToMove) {
  RefPtr<Object> empty = postings(u"NO-SUCH-PATIENT");
  EXPECT_EQ(get(empty, u"RecordCount"), i32(0));
  EXPECT_EQ(get(empty, u"BOF"), Variant(true));
  EXPECT_EQ(get(empty, u"EOF"), Variant(true));
  EXPECT_EQ(get(empty, u"PageCount"), i32(0));
  EXPECT_EQ(get(empty, u"AbsolutePosition"), i32(adPosEOF));
  EXPECT_EQ(get(object(get(empty, u"Fields", {Variant(u"DrugCode")})), u"Type"), i32(202));
  struct Case {
    const char16_t* member;
    std::vector<Argument> args;
  };
  const Case cases[] = {
      {u"MoveFirst", {}}, {u"MoveLast", {}}, {u"MoveNext", {}},
      {u"MovePrevious", {}}, {u"Move", {i32(1)}}, {u"Move", {i32(0), i32(adBookmarkFirst)}},
      {u"GetRows", {}}, {u"GetString", {}}, {u"Find", {Variant(u"DrugCode = 'X'")}},
      {u"Bookmark", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(errorOf(empty, c.member, kCall, c.args), adErrNoCurrentRecord) << test::u8(c.member);
  EXPECT_EQ(errorOf(empty, u"AbsolutePage", kLet, {i32(1)}), adErrInvalidArgument);
}

TEST_F(ReturnedList, ACloneWalksOnItsOwnOverTheSameRows) {
  let(rs, u"Filter", Variant(u"DrugCode = 'CTX1G'"));
  RefPtr<Object> copy = object(get(rs, u"Clone"));
  EXPECT_NE(copy.get(), rs.get());
  // All rows, from the first, whatever the original shows.
  EXPECT_EQ(get(copy, u"RecordCount"), i32(6));
  EXPECT_EQ(get(copy, u"Filter"), i32(adFilterNone));
  EXPECT_EQ(get(copy, u"Source"), get(rs, u"Source"));
  get(copy, u"MoveLast");
  EXPECT_EQ(field(copy, u"DrugCode"), Variant(u"AML5"));
  EXPECT_EQ(field(rs, u"DrugCode"), Variant(u"CTX1G"));
  // A bookmark of one serves the other: they hold the same rows.
  let(copy, u"AbsolutePosition", i32(4));
  let(rs, u"Bookmark", get(copy, u"Bookmark"));
  EXPECT_EQ(position(rs), 2);
  EXPECT_EQ(field(rs, u"EntryID"), i32(4));
  // Closing a clone leaves the original open.
  get(copy, u"Close");
  EXPECT_EQ(get(rs, u"State"), i32(adStateOpen));
  EXPECT_EQ(errorOf(copy, u"RecordCount", kCall), adErrObjectClosed);
}

// The next call of the same list method refills the same object. What was
// set up for the earlier rows does not carry over to the new ones: the
// Filter and Sort are reset, a bookmark of the earlier rows is refused. A
// Clone taken before keeps them: it is how a client holds one answer while
// it asks for the next.
TEST_F(ReturnedList, ARefillResetsFilterAndSortAndLeavesEarlierClonesTheirRows) {
  let(rs, u"Filter", Variant(u"DrugCode = 'AMX500'"));
  let(rs, u"Sort", Variant(u"EntryID DESC"));
  let(rs, u"PageSize", i32(2));
  RefPtr<Object> copy = object(get(rs, u"Clone"));
  RefPtr<Object> fields = object(get(rs, u"Fields"));
  const Variant bookmark = get(rs, u"Bookmark");

  RefPtr<Object> again = postings(u"260102");
  EXPECT_EQ(again.get(), rs.get());
  EXPECT_EQ(get(rs, u"Filter"), i32(adFilterNone));
  EXPECT_EQ(get(rs, u"Sort"), Variant(u""));
  EXPECT_EQ(get(rs, u"RecordCount"), i32(2));
  EXPECT_EQ(position(rs), 1);
  EXPECT_EQ(get(rs, u"PageSize"), i32(2));  // a setting of the object, not of the rows
  EXPECT_EQ(get(rs, u"Source"), Variant(u"Inventory.dbo.Drug_ListPostedDrugs '260102','1','',''"));
  EXPECT_EQ(valueOf(get(fields, u"Item", {Variant(u"EntryID")})), field(rs, u"EntryID"));
  EXPECT_EQ(errorOf(rs, u"Bookmark", kLet, {bookmark}), adErrInvalidArgument);
  EXPECT_EQ(errorOf(rs, u"CompareBookmarks", InvokeKind::Method, {bookmark, get(rs, u"Bookmark")}),
            adErrInvalidArgument);

  // The clone still walks patient 260101's six postings, and the earlier
  // bookmark names the row it was taken on there.
  EXPECT_EQ(get(copy, u"State"), i32(adStateOpen));
  EXPECT_EQ(get(copy, u"RecordCount"), i32(6));
  EXPECT_EQ(get(copy, u"Source"), Variant(u"Inventory.dbo.Drug_ListPostedDrugs '260101','1','',''"));
  let(copy, u"Bookmark", bookmark);
  EXPECT_EQ(field(copy, u"EntryID"), i32(3));
  get(copy, u"MoveFirst");
  EXPECT_EQ(walk(copy), (std::vector<Text>{u"AMX500", u"CTX1G", u"AMX500", u"CTX1G", u"PCM500", u"AML5"}));
  // And the refilled original's bookmarks are foreign to the clone.
  EXPECT_EQ(errorOf(copy, u"Bookmark", kLet, {get(rs, u"Bookmark")}), adErrInvalidArgument);

  // Nor does the client's own Close of the original, or a third call, take
  // the clone's rows; only its own Close does.
  get(rs, u"Close");
  postings();
  EXPECT_EQ(get(copy, u"RecordCount"), i32(6));
  get(copy, u"Close");
  EXPECT_EQ(errorOf(copy, u"RecordCount", kCall), adErrObjectClosed);
  EXPECT_EQ(get(rs, u"RecordCount"), i32(6));
}

}  // namespace
}  // namespace quillmere::automation
