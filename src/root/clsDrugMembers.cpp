// The automation interface of the root clsDrug (_clsDrug): InitConnect and
// the Drug it hands out, in slot order. clsDrug has no ClassDebugID.
#include "automation/Classes.h"
#include "automation/MemberTable.h"
#include "quillmere/clsDrug.h"

namespace quillmere {

namespace automation {

namespace {

constexpr Param kInitConnectParams[] = {
    required(u"strConnection", ValueType::Text),
};

constexpr Member kClsDrugMembers[] = {
    method<&clsDrug::InitConnect>(u"InitConnect", 0x60030009, ValueType::Bool, kInitConnectParams),
    getSet<&clsDrug::Drug, &clsDrug::setDrug>(u"Drug", 0x68030008, kDrugClass),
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
