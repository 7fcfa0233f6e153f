// Supplier: plain storage for clients. Its lookup members are kept in the
// interface with their handlers but do no work yet.
#include "quillmere/Supplier.h"

#include "errors/ErrorHandling.h"
#include "errors/GuardedProperty.h"

namespace quillmere {

Supplier::Supplier() : classDebugID_(NextClassDebugID()) {}

Supplier::~Supplier() = default;

bool Supplier::Status() const { return guardedGet(u"Supplier:Status Property Get", status_); }
void Supplier::setStatus(bool value) { guardedLet(u"Supplier:Status Property Let", status_, value); }
Text Supplier::SupplierName() const {
  return guardedGet(u"Supplier:SupplierName Property Get", supplierName_);
}
void Supplier::setSupplierName(const Text& value) {
  guardedLet(u"Supplier:SupplierName Property Let", supplierName_, value);
}
Text Supplier::SupplierCode() const {
  return guardedGet(u"Supplier:SupplierCode Property Get", supplierCode_);
}
void Supplier::setSupplierCode(const Text& value) {
  guardedLet(u"Supplier:SupplierCode Property Let", supplierCode_, value);
}

RefPtr<Object> Supplier::List(const Text& /*strSearchString*/) const {
  return withStandardHandler(u"Supplier:List Method", [] { return RefPtr<Object>(); });
}

bool Supplier::Search(const Text& /*strSupplierCode*/) {
  return withStandardHandler(u"Supplier:Search Method", [] { return false; });
}

Variant Supplier::ClassDebugID() const { return Variant(classDebugID_); }

}  // namespace quillmere
