// Clinic: a clinic's code and name. Its lookup is a placeholder the
// interface keeps: it answers false and touches nothing.
#include "quillmere/Clinic.h"

#include "errors/ErrorHandling.h"
#include "errors/GuardedProperty.h"

namespace quillmere {

Clinic::Clinic() : classDebugID_(NextClassDebugID()) {}

Clinic::~Clinic() = default;

Text Clinic::ClinicName() const { return guardedGet(u"Clinic:ClinicName Property Get", clinicName_); }
void Clinic::setClinicName(const Text& value) {
  guardedLet(u"Clinic:ClinicName Property Let", clinicName_, value);
}
Text Clinic::ClinicCode() const { return guardedGet(u"Clinic:ClinicCode Property Get", clinicCode_); }
void Clinic::setClinicCode(const Text& value) {
  guardedLet(u"Clinic:ClinicCode Property Let", clinicCode_, value);
}

bool Clinic::Search(const Text& /*strClinicCode*/) {
  return withStandardHandler(u"Clinic:Search Method", [] { return false; });
}

Variant Clinic::ClassDebugID() const { return Variant(classDebugID_); }

}  // namespace quillmere
