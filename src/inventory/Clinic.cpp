// Clinic: a clinic's code and name. Its lookup is a placeholder the
// interface keeps: it answers false and touches nothing.
#include "quillmere/Clinic.h"

#include "automation/Properties.h"
#include "errors/ErrorHandling.h"
#include "inventory/ClinicMembers.h"

namespace quillmere {

Clinic::Clinic() : classDebugID_(NextClassDebugID()) {}

Clinic::~Clinic() = default;

// The stored properties, as the member list declares them.
#define VALUE(...) QUILLMERE_VALUE_ACCESSORS(Clinic, __VA_ARGS__)
#define CHILD(...) QUILLMERE_CHILD_ACCESSORS(Clinic, __VA_ARGS__)
QUILLMERE_CLINIC_MEMBERS(VALUE, CHILD, QUILLMERE_NO_ACCESSORS)
#undef VALUE
#undef CHILD

bool Clinic::Search(const Text& /*strClinicCode*/) {
  return withStandardHandler(u"Clinic:Search Method", [] { return false; });
}

Variant Clinic::ClassDebugID() const { return Variant(classDebugID_); }

}  // namespace quillmere
