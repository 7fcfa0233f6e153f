// The automation interface of Location (_Location): its members in slot order, with
// the DISPIDs and parameters clients bind to.
#include "automation/Classes.h"
#include "automation/MemberTable.h"
#include "inventory/LocationMembers.h"
#include "quillmere/Location.h"

namespace quillmere {

namespace automation {

namespace {

constexpr Param kSearchParams[] = {
    required(u"strLocationID", ValueType::Text),
};

constexpr Member kLocationMembers[] = {
#define VALUE(...) QUILLMERE_VALUE_ROW(Location, __VA_ARGS__)
#define CHILD(...) QUILLMERE_CHILD_ROW(Location, __VA_ARGS__)
    QUILLMERE_LOCATION_MEMBERS(VALUE, CHILD, QUILLMERE_MEMBER_ROW)
#undef VALUE
#undef CHILD
};

}  // namespace

constexpr ClassInfo kLocationClass{u"Location",
                                   u"_Location",
                                   "{A25350ED-EDF5-483D-88DA-D40676439F69}"_guid,
                                   "{F395F154-D521-49EA-9826-E88826D16774}"_guid,
                                   kLocationMembers,
                                   [] { return RefPtr<Object>(makeRef<Location>()); }};

}  // namespace automation

const automation::ClassInfo* Location::classInfo() const noexcept {
  return &automation::kLocationClass;
}

}  // namespace quillmere
