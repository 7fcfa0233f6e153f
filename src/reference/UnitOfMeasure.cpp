// UnitOfMeasure: plain storage for clients. Its lookup is kept in the
// interface with its handler but does no work yet.
#include "quillmere/UnitOfMeasure.h"

#include "automation/Properties.h"
#include "errors/ErrorHandling.h"
#include "reference/UnitOfMeasureMembers.h"

namespace quillmere {

UnitOfMeasure::UnitOfMeasure() : classDebugID_(NextClassDebugID()) {}

UnitOfMeasure::~UnitOfMeasure() = default;

// The stored properties, as the member list declares them.
#define VALUE(...) QUILLMERE_VALUE_ACCESSORS(UnitOfMeasure, __VA_ARGS__)
#define CHILD(...) QUILLMERE_CHILD_ACCESSORS(UnitOfMeasure, __VA_ARGS__)
QUILLMERE_UNIT_OF_MEASURE_MEMBERS(VALUE, CHILD, QUILLMERE_NO_ACCESSORS)
#undef VALUE
#undef CHILD

bool UnitOfMeasure::Search(const std::int16_t& /*intUnitOfMeasure*/) {
  return withStandardHandler(u"UnitOfMeasure:Search Method", [] { return false; });
}

Variant UnitOfMeasure::ClassDebugID() const { return Variant(classDebugID_); }

}  // namespace quillmere
