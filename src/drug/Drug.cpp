// The Drug record: creation, teardown and the property accessors.
//
// Creation takes the serial before any child exists, so the children's
// serials follow the Drug's; the teardown releases the children explicitly in
// the reverse order of a fixed list, which a child with a destructor of its
// own may observe. The accessors come from the member list
// (drug/DrugMembers.h), which says for each whether it carries the standard
// handler.
#include "quillmere/Drug.h"

#include "automation/Properties.h"
#include "drug/DrugMembers.h"
#include "errors/ErrorHandling.h"
#include "quillmere/ChargeSlip.h"
#include "quillmere/Classification.h"
#include "quillmere/Generic.h"
#include "quillmere/Invent.h"
#include "quillmere/Supplier.h"
#include "quillmere/UnitOfMeasure.h"

namespace quillmere {

Drug::Drug() {
  classDebugID_ = NextClassDebugID();
  supplier_ = makeRef<quillmere::Supplier>();
  classification_ = makeRef<quillmere::Classification>();
  unitOfMeasure_ = makeRef<quillmere::UnitOfMeasure>();
  invent_ = makeRef<quillmere::Invent>();
  chargeSlip_ = makeRef<quillmere::ChargeSlip>();
  generic_ = makeRef<quillmere::Generic>();
}

Drug::~Drug() {
  generic_.reset();
  chargeSlip_.reset();
  invent_.reset();
  unitOfMeasure_.reset();
  classification_.reset();
  supplier_.reset();
}

Variant Drug::ClassDebugID() const { return Variant(classDebugID_); }

// The stored properties, as the member list declares them.
#define VALUE(...) QUILLMERE_VALUE_ACCESSORS(Drug, __VA_ARGS__)
#define CHILD(...) QUILLMERE_CHILD_ACCESSORS(Drug, __VA_ARGS__)
QUILLMERE_DRUG_MEMBERS(VALUE, CHILD, QUILLMERE_NO_ACCESSORS)
#undef VALUE
#undef CHILD

}  // namespace quillmere
