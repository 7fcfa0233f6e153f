// Supplier: plain storage for clients. Its lookup members are kept in the
// interface with their handlers but do no work yet.
#include "quillmere/Supplier.h"

#include "automation/Properties.h"
#include "errors/ErrorHandling.h"
#include "reference/SupplierMembers.h"

namespace quillmere {

Supplier::Supplier() : classDebugID_(NextClassDebugID()) {}

Supplier::~Supplier() = default;

// The stored properties, as the member list declares them.
#define VALUE(...) QUILLMERE_VALUE_ACCESSORS(Supplier, __VA_ARGS__)
#define CHILD(...) QUILLMERE_CHILD_ACCESSORS(Supplier, __VA_ARGS__)
QUILLMERE_SUPPLIER_MEMBERS(VALUE, CHILD, QUILLMERE_NO_ACCESSORS)
#undef VALUE
#undef CHILD

RefPtr<Object> Supplier::List(const Text& /*strSearchString*/) const {
  return withStandardHandler(u"Supplier:List Method", [] { return RefPtr<Object>(); });
}

bool Supplier::Search(const Text& /*strSupplierCode*/) {
  return withStandardHandler(u"Supplier:Search Method", [] { return false; });
}

Variant Supplier::ClassDebugID() const { return Variant(classDebugID_); }

}  // namespace quillmere
