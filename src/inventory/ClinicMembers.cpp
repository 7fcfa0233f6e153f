// The automation interface of Clinic (_Clinic): its members in slot order, with
// the DISPIDs and parameters clients bind to.
#include "automation/Classes.h"
#include "automation/MemberTable.h"
#include "inventory/ClinicMembers.h"
#include "quillmere/Clinic.h"

namespace quillmere {

namespace automation {

namespace {

constexpr Param kSearchParams[] = {
    required(u"strClinicCode", ValueType::Text),
};

constexpr Member kClinicMembers[] = {
#define VALUE(...) QUILLMERE_VALUE_ROW(Clinic, __VA_ARGS__)
#define CHILD(...) QUILLMERE_CHILD_ROW(Clinic, __VA_ARGS__)
    QUILLMERE_CLINIC_MEMBERS(VALUE, CHILD, QUILLMERE_MEMBER_ROW)
#undef VALUE
#undef CHILD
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
