// The automation interface of Clinic (_Clinic): its members in slot order, with
// the DISPIDs and parameters clients bind to.
#include "automation/Classes.h"
#include "automation/MemberTable.h"
#include "quillmere/Clinic.h"

namespace quillmere {

namespace automation {

namespace {

constexpr Param kSearchParams[] = {
    required(u"strClinicCode", ValueType::Text),
};

constexpr Member kClinicMembers[] = {
    letGet<&Clinic::setClinicName, &Clinic::ClinicName>(u"ClinicName", 0x68030006, ValueType::Text),
    letGet<&Clinic::setClinicCode, &Clinic::ClinicCode>(u"ClinicCode", 0x68030005, ValueType::Text),
    method<&Clinic::Search>(u"Search", 0x60030007, ValueType::Bool, kSearchParams),
    getOnly<&Clinic::ClassDebugID>(u"ClassDebugID", 0x68030004, ValueType::Variant),
};

}  // namespace

constexpr ClassInfo kClinicClass{u"Clinic",
                                 u"_Clinic",
                                 "{95F0D751-212A-40B1-8FB3-AC165836CDE9}"_guid,
                                 "{7D7755CD-6D86-4EAB-992A-055050AD4D19}"_guid,
                                 kClinicMembers,
                                 [] { return RefPtr<Object>(makeRef<Clinic>()); }};

}  // namespace automation

const automation::ClassInfo* Clinic::classInfo() const noexcept {
  return &automation::kClinicClass;
}

}  // namespace quillmere
