// UnitOfMeasure: plain storage for clients. Its lookup is kept in the
// interface with its handler but does no work yet.
#include "quillmere/UnitOfMeasure.h"

#include "errors/ErrorHandling.h"
#include "errors/GuardedProperty.h"

namespace quillmere {

UnitOfMeasure::UnitOfMeasure() : classDebugID_(NextClassDebugID()) {}

UnitOfMeasure::~UnitOfMeasure() = default;

bool UnitOfMeasure::Status() const { return guardedGet(u"UnitOfMeasure:Status Property Get", status_); }
void UnitOfMeasure::setStatus(bool value) {
  guardedLet(u"UnitOfMeasure:Status Property Let", status_, value);
}
Text UnitOfMeasure::getUnitOfMeasure() const {
  return guardedGet(u"UnitOfMeasure:UnitOfMeasure Property Get", unitOfMeasure_);
}
void UnitOfMeasure::setUnitOfMeasure(const Text& value) {
  guardedLet(u"UnitOfMeasure:UnitOfMeasure Property Let", unitOfMeasure_, value);
}
std::int16_t UnitOfMeasure::UnitOfMeasureID() const {
  return guardedGet(u"UnitOfMeasure:UnitOfMeasureID Property Get", unitOfMeasureID_);
}
void UnitOfMeasure::setUnitOfMeasureID(std::int16_t value) {
  guardedLet(u"UnitOfMeasure:UnitOfMeasureID Property Let", unitOfMeasureID_, value);
}

bool UnitOfMeasure::Search(const std::int16_t& /*intUnitOfMeasure*/) {
  return withStandardHandler(u"UnitOfMeasure:Search Method", [] { return false; });
}

Variant UnitOfMeasure::ClassDebugID() const { return Variant(classDebugID_); }

}  // namespace quillmere
