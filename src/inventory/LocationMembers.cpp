// The automation interface of Location (_Location): its members in slot order, with
// the DISPIDs and parameters clients bind to.
#include "automation/Classes.h"
#include "automation/MemberTable.h"
#include "quillmere/Location.h"

namespace quillmere {

namespace automation {

namespace {

constexpr Param kSearchParams[] = {
    required(u"strLocationID", ValueType::Text),
};

constexpr Member kLocationMembers[] = {
    letGet<&Location::setClinicCode, &Location::ClinicCode>(u"ClinicCode", 0x68030016,
                                                            ValueType::Text),
    letGet<&Location::setFoundClinic, &Location::FoundClinic>(u"FoundClinic", 0x68030015,
                                                              ValueType::Bool),
    getSet<&Location::Clinic, &Location::setClinic>(u"Clinic", 0x68030014, kClinicClass),
    letGet<&Location::setAllowReceive, &Location::AllowReceive>(u"AllowReceive", 0x68030013,
                                                                ValueType::Bool),
    letGet<&Location::setAllowOrder, &Location::AllowOrder>(u"AllowOrder", 0x68030012,
                                                            ValueType::Bool),
    letGet<&Location::setIsDispensingArea, &Location::IsDispensingArea>(
        u"IsDispensingArea", 0x68030011, ValueType::Bool),
    letGet<&Location::setIsWareHouse, &Location::IsWareHouse>(u"IsWareHouse", 0x68030010,
                                                              ValueType::Bool),
    letGet<&Location::setStatus, &Location::Status>(u"Status", 0x6803000F, ValueType::Text),
    letGet<&Location::setLocationName, &Location::LocationName>(u"LocationName", 0x6803000E,
                                                                ValueType::Text),
    letGet<&Location::setLocationCode, &Location::LocationCode>(u"LocationCode", 0x6803000D,
                                                                ValueType::Text),
    method<&Location::Search>(u"Search", 0x60030017, ValueType::Bool, kSearchParams),
    getOnly<&Location::ClassDebugID>(u"ClassDebugID", 0x6803000C, ValueType::Variant),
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
