// What the member tables promise clients, checked through the registry and
// the dispatcher rather than by restating the tables: identities and
// creation, property pairs on one DISPID, where ClassDebugID is missing,
// the series without a Next member, and the shape of optional parameters.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "automation/Classes.h"
#include "automation/Registry.h"
#include "quillmere/Automation.h"
#include "support/Printers.h"

namespace quillmere::automation {
namespace {

Text upper(TextView t) {
  Text out(t);
  for (char16_t& c : out)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return out;
}

std::vector<RefPtr<Object>> oneOfEachClass() {
  std::vector<RefPtr<Object>> objects;
  for (const ClassInfo* info : creatableClasses()) objects.push_back(info->create());
  return objects;
}

TEST(Identity, EveryClassIsCreatedByProgIdInAnyCaseAndByClsid) {
  struct Case {
    const char16_t* progId;
    const char16_t* clsid;
  };
  const Case cases[] = {
      {u"Quillmere.Classification", u"{6F9DC2C3-2D05-4195-8AEA-51314E73B860}"},
      {u"Quillmere.clsDrug", u"{E69BD5C9-6A6B-4548-9CFC-E221BB334E23}"},
      {u"Quillmere.Drug", u"{154B674A-96B5-4ED4-B5E5-A9B99DE6D3B9}"},
      {u"Quillmere.Supplier", u"{D46EDED2-4354-4784-AAB9-6CC66E9F7D31}"},
      {u"Quillmere.UnitOfMeasure", u"{99A180DF-D739-47BA-8BC5-0146360756B5}"},
      {u"Quillmere.Invent", u"{DC43C4ED-C84D-462D-B89E-CF4896EC0DEF}"},
      {u"Quillmere.Location", u"{F395F154-D521-49EA-9826-E88826D16774}"},
      {u"Quillmere.Clinic", u"{7D7755CD-6D86-4EAB-992A-055050AD4D19}"},
      {u"Quillmere.ChargeSlip", u"{86510D34-CCC8-41B5-A736-AA23F6D67730}"},
      {u"Quillmere.Generic", u"{056DE30A-75AE-4935-9683-3A2D39FCEC40}"},
  };
  ASSERT_EQ(creatableClasses().size(), std::size(cases));
  for (const Case& c : cases) {
    const TextView className = TextView(c.progId).substr(10);
    for (const Text& name : {Text(c.progId), upper(c.progId), Text(c.clsid)}) {
      RefPtr<Object> obj = createObject(name);
      ASSERT_NE(obj, nullptr) << test::u8(name);
      ASSERT_NE(obj->classInfo(), nullptr);
      EXPECT_EQ(obj->classInfo()->name, className) << test::u8(name);
      EXPECT_EQ(progIdOf(*obj->classInfo()), c.progId);
    }
    EXPECT_EQ(createObject(*parseGuid(c.clsid))->classInfo()->name, className);
  }
  for (const char16_t* unknown :
       {u"", u"Quillmere", u"Quillmere.", u"Quillwort.Drug", u"Quillmere.Drugs", u"Quillmere_Drug",
        u"Drug", u"{00000000-0000-0000-0000-000000000000}", u"{154B674A-96B5-4ED4-B5E5-A9B99DE6D3B}",
        u"Quillmere.Recordset", u"Quillmere.Fields", u"Quillmere.Field"})
    EXPECT_EQ(createObject(unknown), nullptr) << test::u8(unknown);
}

TEST(Identity, TheLiveObjectCountFollowsEveryReference) {
  const long before = liveObjects();
  {
    // A Drug brings its six children, the Invent its Location, the Location
    // its Clinic.
    RefPtr<Object> drug = createObject(u"Quillmere.Drug");
    EXPECT_EQ(liveObjects(), before + 9);
    Variant invent = callByName(*drug, u"Invent", InvokeKind::PropertyGet);
    callByName(*drug, u"Invent", InvokeKind::PropertySet, {Variant::nothing()});
    EXPECT_EQ(liveObjects(), before + 9) << "the client still holds the Invent";
    invent = Variant();
    EXPECT_EQ(liveObjects(), before + 6);
  }
  EXPECT_EQ(liveObjects(), before);
}

TEST(Identity, InterfacesAreNamedAfterTheirClassesAndIdentitiesAreDistinct) {
  std::set<std::vector<std::uint8_t>> seen;
  auto distinct = [&](const Guid& g) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&g);
    return seen.insert(std::vector<std::uint8_t>(bytes, bytes + sizeof g)).second;
  };
  for (const ClassInfo* info : creatableClasses()) {
    EXPECT_EQ(Text(info->interfaceName), u"_" + Text(info->name));
    EXPECT_TRUE(info->isCreatable());
    EXPECT_TRUE(distinct(info->iid)) << test::u8(info->name);
    EXPECT_TRUE(distinct(info->clsid)) << test::u8(info->name);
  }
  for (const ClassInfo* info : resultSetInterfaces()) {
    EXPECT_FALSE(info->isCreatable());
    EXPECT_TRUE(info->clsid.isNull());
    EXPECT_TRUE(distinct(info->iid)) << test::u8(info->name);
  }
  EXPECT_EQ(guidToText(kLibrary.libid), u"{42CDBC10-1767-4579-8997-FEB43FB38D34}");
  EXPECT_EQ(kLibrary.majorVersion, 5);
  EXPECT_EQ(kLibrary.minorVersion, 0);
  EXPECT_EQ(kLibrary.lcid, 0x0409u);
}

TEST(Tables, EachInterfaceHasItsNumberOfSlots) {
  struct Case {
    const ClassInfo* info;
    std::size_t slots;
  };
  const Case cases[] = {{&kClassificationClass, 11}, {&kClsDrugClass, 3},    {&kDrugClass, 77},
                        {&kSupplierClass, 9},        {&kUnitOfMeasureClass, 8}, {&kInventClass, 67},
                        {&kLocationClass, 22},       {&kClinicClass, 6},    {&kChargeSlipClass, 18},
                        {&kGenericClass, 13}};
  for (const Case& c : cases) EXPECT_EQ(c.info->slotCount(), c.slots) << test::u8(c.info->name);
}

TEST(Tables, NamesAndDispidsAreUniqueWithinAnInterface) {
  std::vector<const ClassInfo*> all(creatableClasses().begin(), creatableClasses().end());
  all.insert(all.end(), resultSetInterfaces().begin(), resultSetInterfaces().end());
  for (const ClassInfo* info : all) {
    std::set<DispId> ids;
    std::set<Text> names;
    for (const Member& m : info->members) {
      EXPECT_TRUE(ids.insert(m.dispid).second) << test::u8(m.name);
      EXPECT_TRUE(names.insert(upper(m.name)).second) << test::u8(m.name);
      EXPECT_EQ(findMember(*info, upper(m.name)), &m);
    }
  }
}

// Gets every property by name and puts the value back through the put slot
// on the same DISPID: a let for values, a set for objects.
TEST(Tables, PropertyPairsShareOneDispidForGetAndPut) {
  for (const RefPtr<Object>& obj : oneOfEachClass()) {
    const ClassInfo& info = *obj->classInfo();
    for (const Member& m : info.members) {
      if (!m.isProperty()) continue;
      const DispId id = idOfName(*obj, m.name);
      ASSERT_EQ(id, m.dispid);
      InvokeResult got = invoke(*obj, id, InvokeKind::PropertyGet);
      ASSERT_TRUE(got.ok()) << test::u8(info.name) << "." << test::u8(m.name);
      if (m.slotCount == 1) {
        EXPECT_EQ(invoke(*obj, id, InvokeKind::PropertyLet, {got.value}).hr, kDispMemberNotFound);
        continue;
      }
      const InvokeKind put =
          m.type == ValueType::Object ? InvokeKind::PropertySet : InvokeKind::PropertyLet;
      const InvokeKind other =
          m.type == ValueType::Object ? InvokeKind::PropertyLet : InvokeKind::PropertySet;
      EXPECT_TRUE(invoke(*obj, id, put, {got.value}).ok()) << test::u8(m.name);
      EXPECT_EQ(invoke(*obj, id, other, {got.value}).hr, kDispMemberNotFound) << test::u8(m.name);
      EXPECT_EQ(invoke(*obj, id, InvokeKind::PropertyGet).value, got.value) << test::u8(m.name);
    }
  }
}

TEST(Tables, ClassDebugIdIsMissingOnGenericAndClsDrugOnly) {
  for (const RefPtr<Object>& obj : oneOfEachClass()) {
    const Text name = obj->classInfo()->name;
    const TextView names[] = {u"classdebugid"};
    DispId id = 0;
    const std::int32_t hr = getIDsOfNames(*obj, names, std::span<DispId>(&id, 1));
    if (name == u"Generic" || name == u"clsDrug") {
      EXPECT_EQ(hr, kDispUnknownName) << test::u8(name);
      EXPECT_EQ(id, kDispIdUnknown);
      EXPECT_THROW(callByName(*obj, u"ClassDebugID", InvokeKind::PropertyGet), Error);
    } else {
      EXPECT_EQ(hr, kOk) << test::u8(name);
      Variant serial = callByName(*obj, u"ClassDebugID", InvokeKind::PropertyGet);
      EXPECT_EQ(serial.type(), VarType::Int32) << test::u8(name);
      EXPECT_EQ(callByName(*obj, u"ClassDebugID", InvokeKind::PropertyGet), serial);
    }
  }
}

TEST(Tables, ChargeSlipHasNoNextForTheCreditMemoAdjustmentAndCsrSeries) {
  RefPtr<Object> slip = createObject(u"Quillmere.ChargeSlip");
  struct Case {
    const char16_t* series;
    bool hasNext;
  };
  const Case cases[] = {{u"DispensingChargeSlip", true}, {u"VerOrudChargeSlip", true},
                        {u"CashChargeSlip", true},       {u"CreditMemo", false},
                        {u"CSRChargeSlip", false},       {u"CSRCashSlip", false},
                        {u"AdjustmentSlip", false}};
  for (const Case& c : cases) {
    EXPECT_NE(idOfName(*slip, u"Update" + Text(c.series)), kDispIdUnknown) << test::u8(c.series);
    EXPECT_NE(idOfName(*slip, u"Current" + Text(c.series)), kDispIdUnknown) << test::u8(c.series);
    EXPECT_EQ(idOfName(*slip, u"Next" + Text(c.series)) != kDispIdUnknown, c.hasNext)
        << test::u8(c.series);
  }
}

TEST(Tables, EverySlotCallsAMemberTakingItsArguments) {
  std::vector<const ClassInfo*> all(creatableClasses().begin(), creatableClasses().end());
  all.insert(all.end(), resultSetInterfaces().begin(), resultSetInterfaces().end());
  for (const ClassInfo* info : all)
    for (const Member& m : info->members)
      for (const Slot& s : m.slotsInOrder()) {
        const bool put = s.kind == InvokeKind::PropertyLet || s.kind == InvokeKind::PropertySet;
        EXPECT_EQ(s.arity, static_cast<std::int16_t>(m.params.size() + (put ? 1 : 0)))
            << test::u8(info->name) << "." << test::u8(m.name);
        EXPECT_EQ(s.kind == InvokeKind::PropertySet, put && m.type == ValueType::Object)
            << test::u8(m.name);
      }
}

// Optional parameters only ever follow the required ones, which is what lets
// a client pass any prefix; every method parameter is by reference; the one
// optional without a default is AppendStockCard's report date.
TEST(Tables, OptionalParametersTrailAndOnlyTheReportDateHasNoDefault) {
  std::vector<Text> withoutDefault;
  for (const ClassInfo* info : creatableClasses())
    for (const Member& m : info->members) {
      bool optionalSeen = false;
      for (const Param& p : m.params) {
        EXPECT_EQ(p.passing, Passing::ByRef) << test::u8(m.name) << " " << test::u8(p.name);
        if (optionalSeen) {
          EXPECT_TRUE(p.isOptional()) << test::u8(m.name) << " " << test::u8(p.name);
        }
        optionalSeen = optionalSeen || p.isOptional();
        // A variant parameter's default is a text.
        if (p.optionality == Optionality::WithDefault) {
          EXPECT_EQ(p.defaultValue.type, p.type == ValueType::Variant ? ValueType::Text : p.type)
              << test::u8(m.name) << " " << test::u8(p.name);
        }
        if (p.optionality == Optionality::WithoutDefault)
          withoutDefault.push_back(Text(info->name) + u"." + m.name + u"." + p.name);
      }
    }
  EXPECT_EQ(withoutDefault, std::vector<Text>{u"Drug.AppendStockCard.datReportDate"});
}

}  // namespace
}  // namespace quillmere::automation
