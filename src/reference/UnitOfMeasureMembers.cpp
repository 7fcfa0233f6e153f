// The automation interface of UnitOfMeasure (_UnitOfMeasure): its members in slot order, with
// the DISPIDs and parameters clients bind to.
#include "automation/Classes.h"
#include "automation/MemberTable.h"
#include "quillmere/UnitOfMeasure.h"

namespace quillmere {

namespace automation {

namespace {

constexpr Param kSearchParams[] = {
    required(u"intUnitOfMeasure", ValueType::Int16),
};

constexpr Member kUnitOfMeasureMembers[] = {
    letGet<&UnitOfMeasure::setStatus, &UnitOfMeasure::Status>(u"Status", 0x68030012,
                                                              ValueType::Bool),
    letGet<&UnitOfMeasure::setUnitOfMeasure, &UnitOfMeasure::getUnitOfMeasure>(
        u"UnitOfMeasure", 0x68030011, ValueType::Text),
    letGet<&UnitOfMeasure::setUnitOfMeasureID, &UnitOfMeasure::UnitOfMeasureID>(
        u"UnitOfMeasureID", 0x68030010, ValueType::Int16),
    method<&UnitOfMeasure::Search>(u"Search", 0x60030013, ValueType::Bool, kSearchParams),
    getOnly<&UnitOfMeasure::ClassDebugID>(u"ClassDebugID", 0x6803000F, ValueType::Variant),
};

}  // namespace

constexpr ClassInfo kUnitOfMeasureClass{u"UnitOfMeasure",
                                        u"_UnitOfMeasure",
                                        "{E11810C3-EA0F-4993-9957-74848EE63788}"_guid,
                                        "{99A180DF-D739-47BA-8BC5-0146360756B5}"_guid,
                                        kUnitOfMeasureMembers,
                                        [] { return RefPtr<Object>(makeRef<UnitOfMeasure>()); }};

}  // namespace automation

const automation::ClassInfo* UnitOfMeasure::classInfo() const noexcept {
  return &automation::kUnitOfMeasureClass;
}

}  // namespace quillmere
