// The automation interface of the root clsDrug (_clsDrug): InitConnect and
// the Drug it hands out, in slot order. clsDrug has no ClassDebugID.
#include "automation/Classes.h"
#include "automation/MemberTable.h"
#include "quillmere/clsDrug.h"
#include "root/clsDrugMembers.h"

namespace quillmere {

namespace automation {

namespace {

constexpr Param kInitConnectParams[] = {
    required(u"strConnection", ValueType::Text),
};

constexpr Member kClsDrugMembers[] = {
#define VALUE(...) QUILLMERE_VALUE_ROW(clsDrug, __VA_ARGS__)
#define CHILD(...) QUILLMERE_CHILD_ROW(clsDrug, __VA_ARGS__)
    QUILLMERE_CLS_DRUG_MEMBERS(VALUE, CHILD, QUILLMERE_MEMBER_ROW)
#undef VALUE
#undef CHILD
};

}  // namespace

constexpr ClassInfo kClsDrugClass{u"clsDrug",
                                  u"_clsDrug",
                                  "{B4BF6382-F744-4236-A4B6-3B5E43D55694}"_guid,
                                  "{E69BD5C9-6A6B-4548-9CFC-E221BB334E23}"_guid,
                                  kClsDrugMembers,
                                  [] { return RefPtr<Object>(makeRef<clsDrug>()); }};

}  // namespace automation

const automation::ClassInfo* clsDrug::classInfo() const noexcept {
  return &automation::kClsDrugClass;
}

}  // namespace quillmere
