// The automation interface of Classification (_Classification): its members in slot order, with
// the DISPIDs and parameters clients bind to.
#include "automation/Classes.h"
#include "automation/MemberTable.h"
#include "quillmere/Classification.h"

namespace quillmere {

namespace automation {

namespace {

constexpr Param kSearchParams[] = {
    required(u"strClassificationID", ValueType::Text),
};

constexpr Member kClassificationMembers[] = {
    letGet<&Classification::setActive, &Classification::Active>(u"Active", 0x68030004,
                                                                ValueType::Bool),
    letGet<&Classification::setClassificationType, &Classification::ClassificationType>(
        u"ClassificationType", 0x68030003, ValueType::Text),
    letGet<&Classification::setClassification, &Classification::getClassification>(
        u"Classification", 0x68030002, ValueType::Text),
    letGet<&Classification::setClassificationCode, &Classification::ClassificationCode>(
        u"ClassificationCode", 0x68030001, ValueType::Text),
    method<&Classification::List>(u"List", 0x60030005, ValueType::Object),
    method<&Classification::Search>(u"Search", 0x60030006, ValueType::Bool, kSearchParams),
    getOnly<&Classification::ClassDebugID>(u"ClassDebugID", 0x68030000, ValueType::Variant),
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
