// The automation interface of UnitOfMeasure (_UnitOfMeasure): its members in slot order, with
// the DISPIDs and parameters clients bind to.
#include "automation/Classes.h"
#include "automation/MemberTable.h"
#include "quillmere/UnitOfMeasure.h"
#include "reference/UnitOfMeasureMembers.h"

namespace quillmere {

namespace automation {

namespace {

constexpr Param kSearchParams[] = {
    required(u"intUnitOfMeasure", ValueType::Int16),
};

constexpr Member kUnitOfMeasureMembers[] = {
#define VALUE(...) QUILLMERE_VALUE_ROW(UnitOfMeasure, __VA_ARGS__)
#define CHILD(...) QUILLMERE_CHILD_ROW(UnitOfMeasure, __VA_ARGS__)
    QUILLMERE_UNIT_OF_MEASURE_MEMBERS(VALUE, CHILD, QUILLMERE_MEMBER_ROW)
#undef VALUE
#undef CHILD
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
