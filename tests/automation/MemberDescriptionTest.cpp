// The public description of a class's members is the member table as the
// dispatcher reads it: every row, in order, with the kinds its slots answer,
// its parameters and the defaults the dispatcher would supply. A host builds
// commands from it, so a row dropped, reordered or mistyped here would send
// the host's calls astray while the dispatcher itself still works.
#include <gtest/gtest.h>

#include "automation/ClassInfo.h"
#include "automation/Registry.h"
#include "quillmere/Automation.h"
#include "quillmere/Convert.h"
#include "quillmere/Recordset.h"
#include "support/Printers.h"

namespace quillmere::automation {
namespace {

void expectDescribes(const ClassInfo& info, const std::vector<MemberDescription>& described) {
  ASSERT_EQ(described.size(), info.members.size()) << toUtf8(info.name);
  for (std::size_t i = 0; i < described.size(); ++i) {
    const Member& m = info.members[i];
    const MemberDescription& d = described[i];
    SCOPED_TRACE(toUtf8(Text(info.name) + u"." + m.name));
    EXPECT_EQ(d.name, Text(m.name));
    EXPECT_EQ(d.dispid, m.dispid);
    EXPECT_EQ(d.type, m.type);
    EXPECT_EQ(d.isProperty(), m.isProperty());
    for (InvokeKind kind : {InvokeKind::Method, InvokeKind::PropertyGet, InvokeKind::PropertyLet,
                            InvokeKind::PropertySet}) {
      const Slot* slot = m.slotFor(kind);
      EXPECT_EQ(d.answers(kind), slot != nullptr && slot->kind == kind);
    }
    ASSERT_EQ(d.parameters.size(), m.params.size());
    for (std::size_t p = 0; p < m.params.size(); ++p) {
      EXPECT_EQ(d.parameters[p].name, Text(m.params[p].name));
      EXPECT_EQ(d.parameters[p].type, m.params[p].type);
      EXPECT_EQ(d.parameters[p].optionality, m.params[p].optionality);
      EXPECT_EQ(d.parameters[p].defaultValue, m.params[p].defaultValue.toVariant());
    }
  }
}

TEST(MemberDescription, EveryCreatableClassIsDescribedByProgIdClsidAndObject) {
  for (const ClassInfo* info : creatableClasses()) {
    expectDescribes(*info, describeMembers(progIdOf(*info)));
    expectDescribes(*info, describeMembers(guidToText(info->clsid)));
    RefPtr<Object> object = createObject(progIdOf(*info));
    ASSERT_NE(object, nullptr);
    expectDescribes(*info, describeMembers(*object));
  }
}

TEST(MemberDescription, AResultSetIsDescribedFromItsObjectOnly) {
  const ClassInfo& recordset = *resultSetInterfaces()[0];
  ASSERT_EQ(Text(recordset.name), u"Recordset");
  expectDescribes(recordset, describeMembers(*makeRef<Recordset>()));
  // Not creatable by name: only a list method hands one out.
  for (const ClassInfo* info : resultSetInterfaces())
    EXPECT_TRUE(describeMembers(progIdOf(*info)).empty()) << toUtf8(info->name);
}

TEST(MemberDescription, NamesWithoutAClassDescribeNothing) {
  for (TextView name : {TextView(u""), TextView(u"Quillmere.NoSuchClass"), TextView(u"{not-a-guid}"),
                        TextView(u"{00000000-0000-0000-0000-000000000001}")})
    EXPECT_TRUE(describeMembers(name).empty()) << toUtf8(Text(name));
}

}  // namespace
}  // namespace quillmere::automation
