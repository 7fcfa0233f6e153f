// The automation interface of Classification (_Classification): its members in slot order, with
// the DISPIDs and parameters clients bind to.
#include "automation/Classes.h"
#include "automation/MemberTable.h"
#include "quillmere/Classification.h"
#include "reference/ClassificationMembers.h"

namespace quillmere {

namespace automation {

namespace {

constexpr Param kSearchParams[] = {
    required(u"strClassificationID", ValueType::Text),
};

constexpr Member kClassificationMembers[] = {
#define VALUE(...) QUILLMERE_VALUE_ROW(Classification, __VA_ARGS__)
#define CHILD(...) QUILLMERE_CHILD_ROW(Classification, __VA_ARGS__)
    QUILLMERE_CLASSIFICATION_MEMBERS(VALUE, CHILD, QUILLMERE_MEMBER_ROW)
#undef VALUE
#undef CHILD
};

}  // namespace

constexpr ClassInfo kClassificationClass{u"Classification",
                                         u"_Classification",
                                         "{E139EF55-CD22-4DEB-A748-2E0D95391C02}"_guid,
                                         "{6F9DC2C3-2D05-4195-8AEA-51314E73B860}"_guid,
                                         kClassificationMembers,
                                         [] { return RefPtr<Object>(makeRef<Classification>()); }};

}  // namespace automation

const automation::ClassInfo* Classification::classInfo() const noexcept {
  return &automation::kClassificationClass;
}

}  // namespace quillmere
