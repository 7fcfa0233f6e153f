// The dispatcher's rules on a small class of the test's own, so that every
// rule (lookup, kinds, optional arguments, conversions, by-reference
// arguments, errors) shows on one member written for it. The component's
// classes are driven through the same rules in ClassesTest.cpp.
#include <gtest/gtest.h>

#include <vector>

#include "automation/Dispatcher.h"
#include "automation/MemberTable.h"
#include "quillmere/Automation.h"

namespace quillmere::automation {
namespace {

extern const ClassInfo kGadgetClass;
extern const ClassInfo kWidgetClass;

// A class with a default member, to be passed where a value is wanted.
class Gadget : public Object {
 public:
  Text Label() const { return label_; }
  void setLabel(const Text& v) { label_ = v; }
  const ClassInfo* classInfo() const noexcept override { return &kGadgetClass; }

 private:
  Text label_;
};

class Widget : public Object {
 public:
  Text Name() const { return name_; }
  void setName(const Text& v) { name_ = v; }
  std::int16_t Count() const { return count_; }
  void setCount(std::int16_t v) { count_ = v; }
  double Expiry() const { return expiry_; }
  void setExpiry(double v) { expiry_ = v; }
  RefPtr<Gadget> Part() const { return part_; }
  void setPart(RefPtr<Gadget> v) { part_ = std::move(v); }
  Variant Serial() const { return Variant(std::int32_t{7}); }

  // Records what it received, for the tests to read back.
  void Describe(const Text& strName, const std::int16_t& intCount, const bool& isOn,
                const Text& datWhen, const Variant& varCode) {
    received = {Variant(strName), Variant(intCount), Variant(isOn), Variant(datWhen), varCode};
  }
  double Total(const double& dblA, const double& dblB) { return dblA + dblB; }
  void Fail(const std::int32_t& number) {
    throw Error(number, u"Widget:Fail Method", u"It failed on purpose.");
  }
  const ClassInfo* classInfo() const noexcept override { return &kWidgetClass; }

  std::vector<Variant> received;

 private:
  Text name_;
  std::int16_t count_ = 0;
  double expiry_ = 0;
  RefPtr<Gadget> part_;
};

constexpr Member kGadgetMembers[] = {
    letGet<&Gadget::setLabel, &Gadget::Label>(u"Label", kDispIdValue, ValueType::Text)};

constexpr Param kDescribeParams[] = {
    required(u"strName", ValueType::Text),
    optional(u"intCount", ValueType::Int16, DefaultValue::ofInt16(1)),
    optional(u"isOn", ValueType::Bool, DefaultValue::ofBool(true)),
    optionalWithoutDefault(u"datWhen", ValueType::Text),
    optional(u"varCode", ValueType::Variant, DefaultValue::ofText(u"PY")),
};
constexpr Param kTotalParams[] = {required(u"dblA", ValueType::Double),
                                  required(u"dblB", ValueType::Double)};
constexpr Param kFailParams[] = {required(u"number", ValueType::Int32)};

constexpr Member kWidgetMembers[] = {
    letGet<&Widget::setName, &Widget::Name>(u"Name", 0x68030001, ValueType::Text),
    getLet<&Widget::Count, &Widget::setCount>(u"Count", 0x68030002, ValueType::Int16),
    letGet<&Widget::setExpiry, &Widget::Expiry>(u"Expiry", 0x68030003, ValueType::Date),
    getSet<&Widget::Part, &Widget::setPart>(u"Part", 0x68030004, kGadgetClass),
    getOnly<&Widget::Serial>(u"Serial", 0x68030005, ValueType::Variant),
    method<&Widget::Describe>(u"Describe", 0x60030006, ValueType::Void, kDescribeParams),
    method<&Widget::Total>(u"Total", 0x60030007, ValueType::Double, kTotalParams),
    method<&Widget::Fail>(u"Fail", 0x60030008, ValueType::Void, kFailParams),
};

constexpr ClassInfo kGadgetClass{u"Gadget", u"_Gadget", "{00000000-0000-0000-0000-000000000001}"_guid,
                                 {}, kGadgetMembers, nullptr};
constexpr ClassInfo kWidgetClass{u"Widget", u"_Widget", "{00000000-0000-0000-0000-000000000002}"_guid,
                                 {}, kWidgetMembers, nullptr};

constexpr auto kMethod = InvokeKind::Method;
constexpr auto kGet = InvokeKind::PropertyGet;
constexpr auto kLet = InvokeKind::PropertyLet;
constexpr auto kSet = InvokeKind::PropertySet;

class DispatcherTest : public ::testing::Test {
 protected:
  InvokeResult call(const char16_t* name, InvokeKind kind, std::initializer_list<Argument> args = {}) {
    DispId id = idOfName(*widget, name);
    EXPECT_NE(id, kDispIdUnknown) << toUtf8(name);
    return invoke(*widget, id, kind, args);
  }

  RefPtr<Widget> widget = makeRef<Widget>();
};

TEST_F(DispatcherTest, NamesAreFoundInAnyLetterCaseAndUnknownOnesFail) {
  EXPECT_EQ(idOfName(*widget, u"describe"), 0x60030006);
  EXPECT_EQ(idOfName(*widget, u"NAME"), 0x68030001);

  const TextView names[] = {u"Describe", u"VARCODE", u"strName", u"nosuch"};
  DispId ids[4];
  EXPECT_EQ(getIDsOfNames(*widget, names, ids), kDispUnknownName);
  EXPECT_EQ(ids[0], 0x60030006);
  EXPECT_EQ(ids[1], 4);
  EXPECT_EQ(ids[2], 0);
  EXPECT_EQ(ids[3], kDispIdUnknown);

  const TextView unknown[] = {u"ClassDebugID"};
  DispId id = 0;
  EXPECT_EQ(getIDsOfNames(*widget, unknown, std::span<DispId>(&id, 1)), kDispUnknownName);
  EXPECT_EQ(id, kDispIdUnknown);
}

TEST_F(DispatcherTest, AKindTheMemberLacksIsMemberNotFound) {
  struct Case {
    const char16_t* name;
    InvokeKind kind;
  };
  const Case cases[] = {
      {u"Describe", kGet},  {u"Serial", kLet},  {u"Serial", kMethod},
      {u"Part", kLet},      {u"Name", kSet},    {u"Total", kLet},
  };
  for (const Case& c : cases) {
    InvokeResult r = call(c.name, c.kind, {Variant(u"x")});
    EXPECT_EQ(r.hr, kDispMemberNotFound) << toUtf8(c.name);
  }
  EXPECT_EQ(invoke(*widget, 0x12345, kGet).hr, kDispMemberNotFound);
}

TEST_F(DispatcherTest, CombinedKindsTakeTheSlotTheMemberHas) {
  ASSERT_TRUE(call(u"Name", kLet, {Variant(u"Amoxicillin")}).ok());
  InvokeResult r = call(u"Name", kMethod | kGet);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value, Variant(u"Amoxicillin"));
  EXPECT_TRUE(call(u"Total", kMethod | kGet, {1.0, 2.0}).ok());
  EXPECT_TRUE(call(u"Count", kLet | kSet, {Variant(std::int16_t{3})}).ok());
  EXPECT_EQ(widget->Count(), 3);
}

TEST_F(DispatcherTest, OmittedOptionalArgumentsReceiveTheirDefaults) {
  ASSERT_TRUE(call(u"Describe", kMethod, {Variant(u"a")}).ok());
  EXPECT_EQ(widget->received, (std::vector<Variant>{Variant(u"a"), Variant(std::int16_t{1}),
                                                     Variant(true), Variant(u""), Variant(u"PY")}));

  // Given ones are used; one left out in the middle still gets its default.
  ASSERT_TRUE(call(u"Describe", kMethod,
                   {Variant(u"b"), Argument::omitted(), Variant(false), Variant(u"12/31/2026"),
                    Variant(std::int32_t{5})})
                  .ok());
  EXPECT_EQ(widget->received, (std::vector<Variant>{Variant(u"b"), Variant(std::int16_t{1}),
                                                     Variant(false), Variant(u"12/31/2026"),
                                                     Variant(std::int32_t{5})}));
}

TEST_F(DispatcherTest, AnOptionalWithoutDefaultArrivesMissing) {
  // The thunk hands the C++ member the type's empty value.
  ASSERT_TRUE(call(u"Describe", kMethod, {Variant(u"a"), Variant(std::int16_t{2}), Variant(true)}).ok());
  EXPECT_EQ(widget->received[3], Variant(u""));

  // Seen by the table's own consumers as missing, not as a default.
  const Member* describe = findMember(kWidgetClass, u"Describe");
  ASSERT_NE(describe, nullptr);
  EXPECT_EQ(describe->params[3].optionality, Optionality::WithoutDefault);
  EXPECT_TRUE(describe->params[3].defaultValue.toVariant().isMissing());
}

TEST_F(DispatcherTest, ArgumentCountsAreChecked) {
  InvokeResult r = call(u"Describe", kMethod);
  EXPECT_EQ(r.hr, kDispParamNotOptional);
  EXPECT_EQ(r.errorNumber(), 449);
  EXPECT_EQ(call(u"Describe", kMethod, {Argument::omitted(), Variant(std::int16_t{1})}).hr,
            kDispParamNotOptional);
  EXPECT_EQ(call(u"Total", kMethod, {1.0}).hr, kDispParamNotOptional);

  r = call(u"Total", kMethod, {1.0, 2.0, 3.0});
  EXPECT_EQ(r.hr, kDispBadParamCount);
  EXPECT_EQ(r.errorNumber(), 450);
  EXPECT_EQ(call(u"Name", kGet, {Variant(u"x")}).hr, kDispBadParamCount);
  EXPECT_EQ(call(u"Name", kLet).hr, kDispBadParamCount);
  EXPECT_EQ(call(u"Name", kLet, {Variant(u"x"), Variant(u"y")}).hr, kDispBadParamCount);
  EXPECT_TRUE(widget->Name().empty());
}

TEST_F(DispatcherTest, NamedArgumentsFillTheirParameters) {
  ASSERT_TRUE(call(u"Describe", kMethod,
                   {Variant(u"a"), Argument(Variant(u"XX")).named(4), Argument(false).named(2)})
                  .ok());
  EXPECT_EQ(widget->received[1], Variant(std::int16_t{1}));
  EXPECT_EQ(widget->received[2], Variant(false));
  EXPECT_EQ(widget->received[4], Variant(u"XX"));

}

// A name the client misspelt comes back from getIDsOfNames as
// kDispIdUnknown; passed on, it must not serve the next parameter in line.
TEST_F(DispatcherTest, ANamedArgumentThatNamesNoParameterIsRefusedAndTheMemberDoesNotRun) {
  struct Case {
    const char* what;
    const char16_t* member;
    InvokeKind kind;
    std::vector<Argument> args;
    std::int32_t argError;
  };
  const std::vector<Case> cases = {
      {"an unknown name", u"Describe", kMethod, {Variant(u"a"), Argument(Variant(u"2")).named(kDispIdUnknown)}, 1},
      {"another negative index", u"Describe", kMethod, {Variant(u"a"), Argument(Variant(u"2")).named(-7)}, 1},
      {"an unknown name after a good one", u"Describe", kMethod,
       {Variant(u"a"), Argument(false).named(2), Argument(true).named(kDispIdUnknown)}, 2},
      {"an index past the parameters", u"Describe", kMethod, {Variant(u"a"), Argument(true).named(9)}, 1},
      {"the index just past them", u"Describe", kMethod, {Variant(u"a"), Argument(true).named(5)}, 1},
      {"a positional one named again", u"Describe", kMethod, {Variant(u"a"), Argument(Variant(u"b")).named(0)}, 1},
      {"one named twice", u"Describe", kMethod,
       {Variant(u"a"), Argument(false).named(2), Argument(true).named(2)}, 2},
      {"an unknown name beside a let's value", u"Name", kLet,
       {Variant(u"x"), Argument(Variant(u"y")).named(kDispIdUnknown)}, 1},
  };
  for (const Case& c : cases) {
    widget->received.clear();
    InvokeResult r = invoke(*widget, idOfName(*widget, c.member), c.kind, c.args);
    EXPECT_EQ(r.hr, kDispParamNotFound) << c.what;
    EXPECT_EQ(r.argError, c.argError) << c.what;
    EXPECT_EQ(r.errorNumber(), 448) << c.what;
    EXPECT_TRUE(widget->received.empty()) << c.what;
    EXPECT_TRUE(widget->Name().empty()) << c.what;
  }
}

TEST_F(DispatcherTest, ArgumentsOfOtherTypesAreConvertedToTheParameterType) {
  struct Case {
    std::vector<Argument> args;
    Variant name, count, isOn;
  };
  const std::vector<Case> cases = {
      {{Variant(12.5), Variant(u"7"), Variant(u"False")}, Variant(u"12.5"), Variant(std::int16_t{7}), Variant(false)},
      {{Variant(true), Variant(2.5), Variant(std::int32_t{-1})}, Variant(u"True"), Variant(std::int16_t{2}), Variant(true)},
      {{Variant(std::int16_t{42}), Variant(3.5), Variant(u"0")}, Variant(u"42"), Variant(std::int16_t{4}), Variant(false)},
      {{Variant(), Variant(), Variant()}, Variant(u""), Variant(std::int16_t{0}), Variant(false)},
  };
  for (const Case& c : cases) {
    InvokeResult r = invoke(*widget, idOfName(*widget, u"Describe"), kMethod, c.args);
    ASSERT_TRUE(r.ok()) << r.hr;
    EXPECT_EQ(widget->received[0], c.name);
    EXPECT_EQ(widget->received[1], c.count);
    EXPECT_EQ(widget->received[2], c.isOn);
  }
  InvokeResult r = call(u"Total", kMethod, {Variant(u"1.25"), Variant(std::int16_t{2})});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value, Variant(3.25));

  ASSERT_TRUE(call(u"Count", kLet, {Variant(u"12")}).ok());
  EXPECT_EQ(widget->Count(), 12);
}

TEST_F(DispatcherTest, AnObjectPassedForAValueGivesItsDefaultMember) {
  auto gadget = makeRef<Gadget>();
  gadget->setLabel(u"AMX500");
  ASSERT_TRUE(call(u"Describe", kMethod, {Variant(gadget)}).ok());
  EXPECT_EQ(widget->received[0], Variant(u"AMX500"));
  EXPECT_EQ(valueOf(Variant(gadget)), Variant(u"AMX500"));
  // A variant parameter takes the object itself.
  ASSERT_TRUE(call(u"Describe", kMethod, {Variant(u"a"), Argument::omitted(), Argument::omitted(),
                                          Argument::omitted(), Variant(gadget)})
                  .ok());
  EXPECT_EQ(widget->received[4], Variant(gadget));
  // An object without a default member does not convert.
  EXPECT_EQ(call(u"Describe", kMethod, {Variant(widget)}).hr, kDispTypeMismatch);
}

TEST_F(DispatcherTest, ValuesThatDoNotConvertFailWithTheArgumentsPosition) {
  struct Case {
    const char16_t* name;
    InvokeKind kind;
    std::vector<Argument> args;
    std::int32_t hr;
    std::int32_t number;
    std::int32_t argError;
  };
  const std::vector<Case> cases = {
      {u"Describe", kMethod, {Variant(u"a"), Variant(u"many")}, kDispTypeMismatch, 13, 1},
      {u"Describe", kMethod, {Variant::null()}, kDispTypeMismatch, 13, 0},
      {u"Describe", kMethod, {Variant(u"a"), Variant(40000.0)}, kDispOverflow, 6, 1},
      {u"Describe", kMethod, {Variant(u"a"), Argument::omitted(), Variant(u"maybe")}, kDispTypeMismatch, 13, 2},
      {u"Total", kMethod, {1.0, Variant(u"1,5x")}, kDispTypeMismatch, 13, 1},
      {u"Count", kLet, {Variant(u"x")}, kDispTypeMismatch, 13, 0},
      {u"Expiry", kLet, {Variant(u"not a date")}, kDispTypeMismatch, 13, 0},
      {u"Name", kLet, {Variant::null()}, kDispTypeMismatch, 13, 0},
      {u"Part", kSet, {Variant(widget)}, kDispTypeMismatch, 13, 0},
      {u"Part", kSet, {Variant()}, kDispTypeMismatch, 13, 0},
      {u"Part", kSet, {Variant(u"text")}, kDispTypeMismatch, 13, 0},
  };
  for (const Case& c : cases) {
    widget->received.clear();
    InvokeResult r = invoke(*widget, idOfName(*widget, c.name), c.kind, c.args);
    EXPECT_EQ(r.hr, c.hr) << toUtf8(c.name);
    EXPECT_EQ(r.errorNumber(), c.number) << toUtf8(c.name);
    EXPECT_EQ(r.argError, c.argError) << toUtf8(c.name);
    EXPECT_TRUE(widget->received.empty()) << "the member must not run";
  }
  EXPECT_EQ(widget->Count(), 0);
  EXPECT_TRUE(widget->Name().empty());
}

TEST_F(DispatcherTest, ByReferenceArgumentsAreNeverChanged) {
  auto gadget = makeRef<Gadget>();
  gadget->setLabel(u"label");
  std::vector<Variant> variables = {Variant(12.75),       Variant(u"40"),  Variant(u"tRUE"),
                                    Variant(std::int32_t{45000}), Variant(gadget)};
  const std::vector<Variant> before = variables;
  std::vector<Argument> args;
  for (Variant& v : variables) args.push_back(Argument::byRef(v));

  EXPECT_TRUE(invoke(*widget, idOfName(*widget, u"Describe"), kMethod, std::span(args.data(), 4)).ok());
  EXPECT_EQ(widget->received[0], Variant(u"12.75"));
  EXPECT_EQ(widget->received[1], Variant(std::int16_t{40}));
  // Failing conversions leave them alone too.
  std::vector<Argument> overflowing = {args[0], args[3]};
  EXPECT_EQ(invoke(*widget, idOfName(*widget, u"Describe"), kMethod, overflowing).hr, kDispOverflow);
  std::vector<Argument> objectForText = {args[4]};
  EXPECT_TRUE(invoke(*widget, idOfName(*widget, u"Describe"), kMethod, objectForText).ok());
  std::vector<Argument> total = {args[1], args[0]};
  EXPECT_EQ(invoke(*widget, idOfName(*widget, u"Total"), kMethod, total).value, Variant(52.75));
  std::vector<Argument> let = {args[1]};
  EXPECT_TRUE(invoke(*widget, idOfName(*widget, u"Name"), kLet, let).ok());

  EXPECT_EQ(variables, before);
  EXPECT_EQ(gadget->Label(), u"label");
}

TEST_F(DispatcherTest, PropertiesStoreAndReturnTheirValues) {
  ASSERT_TRUE(call(u"Name", kLet, {Variant(u"  padded  ")}).ok());
  EXPECT_EQ(call(u"Name", kGet).value, Variant(u"  padded  "));
  ASSERT_TRUE(call(u"Count", kLet, {Variant(std::int16_t{-5})}).ok());
  EXPECT_EQ(call(u"Count", kGet).value, Variant(std::int16_t{-5}));
  ASSERT_TRUE(call(u"Expiry", kLet, {Variant(u"12/31/2026")}).ok());
  InvokeResult expiry = call(u"Expiry", kGet);
  EXPECT_EQ(expiry.value.type(), VarType::Date);
  EXPECT_EQ(expiry.value.dbl(), 46387.0);
  EXPECT_EQ(call(u"Serial", kGet).value, Variant(std::int32_t{7}));

  auto gadget = makeRef<Gadget>();
  ASSERT_TRUE(call(u"Part", kSet, {Variant(gadget)}).ok());
  EXPECT_EQ(widget->Part(), gadget);
  EXPECT_EQ(call(u"Part", kGet).value, Variant(gadget));
  ASSERT_TRUE(call(u"Part", kSet, {Variant::nothing()}).ok());
  EXPECT_EQ(widget->Part(), nullptr);
  EXPECT_EQ(call(u"Part", kGet).value, Variant::nothing());
}

TEST_F(DispatcherTest, AFailingMemberDeliversItsErrorAndNoResult) {
  struct Case {
    std::int32_t raised;
    std::int32_t scode;
    std::int32_t number;
  };
  const Case cases[] = {
      {13, static_cast<std::int32_t>(0x800A000Du), 13},
      {3021, static_cast<std::int32_t>(0x800A0BCDu), 3021},
      {65535, static_cast<std::int32_t>(0x800AFFFFu), 65535},
      {static_cast<std::int32_t>(0x8004270Fu), static_cast<std::int32_t>(0x8004270Fu),
       static_cast<std::int32_t>(0x8004270Fu)},
      {0, kFail, kFail},
      {70000, kFail, kFail},
  };
  for (const Case& c : cases) {
    InvokeResult r = call(u"Fail", kMethod, {Variant(c.raised)});
    EXPECT_EQ(r.hr, kDispException);
    EXPECT_EQ(r.exception.scode, c.scode) << c.raised;
    EXPECT_EQ(r.errorNumber(), c.number) << c.raised;
    EXPECT_EQ(r.exception.source, u"Widget:Fail Method");
    EXPECT_EQ(r.exception.description, u"It failed on purpose.");
    EXPECT_TRUE(r.value.isEmpty());
  }
}

TEST_F(DispatcherTest, CallByNameThrowsWhatAClientReads) {
  EXPECT_EQ(callByName(*widget, u"total", kMethod, {1.0, 2.0}), Variant(3.0));
  auto numberOf = [&](auto&& f) {
    try {
      f();
    } catch (const Error& e) {
      return e.number();
    }
    return 0;
  };
  EXPECT_EQ(numberOf([&] { callByName(*widget, u"Fail", kMethod, {Variant(94)}); }), 94);
  EXPECT_EQ(numberOf([&] { callByName(*widget, u"NoSuchMember", kMethod); }), 438);
  EXPECT_EQ(numberOf([&] { callByName(*widget, u"Total", kMethod, {Variant(u"x"), 1.0}); }), 13);
  EXPECT_EQ(numberOf([&] { valueOf(Variant(widget)); }), 438);
  EXPECT_EQ(numberOf([&] { valueOf(Variant::nothing()); }), 91);
}

TEST(ErrorNumbers, TravelAsHresultsAndBack) {
  for (std::int32_t n : {1, 6, 13, 91, 94, 438, 3021, 3265, 3704, 3709, 65535}) {
    const std::int32_t hr = hresultFromErrorNumber(n);
    EXPECT_LT(hr, 0) << n;
    EXPECT_EQ(static_cast<std::uint32_t>(hr) & 0xFFFF0000u, 0x800A0000u);
    EXPECT_EQ(errorNumberFromHresult(hr), n);
  }
  for (std::uint32_t hr : {0x8004270Fu, 0x80004005u, 0x80020009u, 0x800A0000u}) {
    EXPECT_EQ(hresultFromErrorNumber(static_cast<std::int32_t>(hr)), static_cast<std::int32_t>(hr));
    EXPECT_EQ(errorNumberFromHresult(static_cast<std::int32_t>(hr)), static_cast<std::int32_t>(hr));
  }
  EXPECT_EQ(clientErrorNumber(kDispTypeMismatch), 13);
  EXPECT_EQ(clientErrorNumber(kDispOverflow), 6);
  EXPECT_EQ(clientErrorNumber(kDispUnknownName), 438);
  EXPECT_EQ(clientErrorNumber(kDispMemberNotFound), 438);
}

TEST(Guids, ReadAndWriteTheRegistryForm) {
  constexpr Guid g = "{6F9DC2C3-2D05-4195-8AEA-51314E73B860}"_guid;
  EXPECT_EQ(g.data1, 0x6F9DC2C3u);
  EXPECT_EQ(g.data2, 0x2D05);
  EXPECT_EQ(g.data3, 0x4195);
  EXPECT_EQ(g.data4[0], 0x8A);
  EXPECT_EQ(g.data4[7], 0x60);
  EXPECT_EQ(guidToText(g), u"{6F9DC2C3-2D05-4195-8AEA-51314E73B860}");
  EXPECT_EQ(parseGuid(u"{6f9dc2c3-2d05-4195-8aea-51314e73b860}"), g);
  EXPECT_EQ(parseGuid(u"6F9DC2C3-2D05-4195-8AEA-51314E73B860"), g);
  for (const char16_t* bad : {u"", u"{6F9DC2C3-2D05-4195-8AEA-51314E73B86}",
                              u"{6F9DC2C3-2D05-4195-8AEA-51314E73B86G}", u"{6F9DC2C3_2D05-4195-8AEA-51314E73B860}"})
    EXPECT_FALSE(parseGuid(bad).has_value()) << toUtf8(bad);
}

}  // namespace
}  // namespace quillmere::automation
