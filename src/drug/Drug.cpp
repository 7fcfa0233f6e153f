// The Drug record: creation, teardown and the property accessors.
//
// Creation takes the serial before any child exists, so the children's
// serials follow the Drug's; the teardown releases the children explicitly in
// the reverse order of a fixed list, which a child with a destructor of its
// own may observe. Seventeen accessors carry the standard handler, each under
// its own source; the others are plain storage declared in the header.
#include "quillmere/Drug.h"

#include "errors/ErrorHandling.h"
#include "errors/GuardedProperty.h"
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

Text Drug::DrugName() const { return guardedGet(u"Drug:DrugName Property Get", drugName_); }
void Drug::setDrugName(const Text& v) { guardedLet(u"Drug:DrugName Property Let", drugName_, v); }
Text Drug::DrugCode() const { return guardedGet(u"Drug:DrugCode Property Get", drugCode_); }
void Drug::setDrugCode(const Text& v) { guardedLet(u"Drug:DrugCode Property Let", drugCode_, v); }
Text Drug::Description() const { return guardedGet(u"Drug:Description Property Get", description_); }
void Drug::setDescription(const Text& v) {
  guardedLet(u"Drug:Description Property Let", description_, v);
}
double Drug::MarkupIn() const { return guardedGet(u"Drug:MarkupIn Property Get", markupIn_); }
void Drug::setMarkupIn(double v) { guardedLet(u"Drug:MarkupIn Property Let", markupIn_, v); }
double Drug::MarkupOut() const { return guardedGet(u"Drug:MarkupOut Property Get", markupOut_); }
void Drug::setMarkupOut(double v) { guardedLet(u"Drug:MarkupOut Property Let", markupOut_, v); }
double Drug::DownTime() const { return guardedGet(u"Drug:DownTime Property Get", downTime_); }
void Drug::setDownTime(double v) { guardedLet(u"Drug:DownTime Property Let", downTime_, v); }
double Drug::ListCost() const { return guardedGet(u"Drug:ListCost Property Get", listCost_); }
void Drug::setListCost(double v) { guardedLet(u"Drug:ListCost Property Let", listCost_, v); }
double Drug::Freight() const { return guardedGet(u"Drug:Freight Property Get", freight_); }
void Drug::setFreight(double v) { guardedLet(u"Drug:Freight Property Let", freight_, v); }
double Drug::SalesTax() const { return guardedGet(u"Drug:SalesTax Property Get", salesTax_); }
void Drug::setSalesTax(double v) { guardedLet(u"Drug:SalesTax Property Let", salesTax_, v); }
bool Drug::Status() const { return guardedGet(u"Drug:Status Property Get", status_); }
void Drug::setStatus(bool v) { guardedLet(u"Drug:Status Property Let", status_, v); }
Text Drug::Category() const { return guardedGet(u"Drug:Category Property Get", category_); }
void Drug::setCategory(const Text& v) { guardedLet(u"Drug:Category Property Let", category_, v); }
double Drug::Packing() const { return guardedGet(u"Drug:Packing Property Get", packing_); }
void Drug::setPacking(double v) { guardedLet(u"Drug:Packing Property Let", packing_, v); }
double Drug::VAT() const { return guardedGet(u"Drug:VAT Property Get", vat_); }
void Drug::setVAT(double v) { guardedLet(u"Drug:VAT Property Let", vat_, v); }
Text Drug::GenericCode() const { return guardedGet(u"Drug:GenericCode Property Get", genericCode_); }
void Drug::setGenericCode(const Text& v) {
  guardedLet(u"Drug:GenericCode Property Let", genericCode_, v);
}
Text Drug::GenericName() const { return guardedGet(u"Drug:GenericName Property Get", genericName_); }
void Drug::setGenericName(const Text& v) {
  guardedLet(u"Drug:GenericName Property Let", genericName_, v);
}

RefPtr<Supplier> Drug::Supplier() const { return guardedGet(u"Drug:Supplier Property Get", supplier_); }
void Drug::setSupplier(RefPtr<quillmere::Supplier> v) {
  guardedLet(u"Drug:Supplier Property Set", supplier_, std::move(v));
}
RefPtr<Classification> Drug::Classification() const {
  return guardedGet(u"Drug:Classification Property Get", classification_);
}
void Drug::setClassification(RefPtr<quillmere::Classification> v) {
  guardedLet(u"Drug:Classification Property Set", classification_, std::move(v));
}

RefPtr<UnitOfMeasure> Drug::UnitOfMeasure() const { return unitOfMeasure_; }
void Drug::setUnitOfMeasure(RefPtr<quillmere::UnitOfMeasure> v) { unitOfMeasure_ = std::move(v); }
RefPtr<Invent> Drug::Invent() const { return invent_; }
void Drug::setInvent(RefPtr<quillmere::Invent> v) { invent_ = std::move(v); }
RefPtr<ChargeSlip> Drug::ChargeSlip() const { return chargeSlip_; }
void Drug::setChargeSlip(RefPtr<quillmere::ChargeSlip> v) { chargeSlip_ = std::move(v); }
RefPtr<Generic> Drug::Generic() const { return generic_; }
void Drug::setGeneric(RefPtr<quillmere::Generic> v) { generic_ = std::move(v); }

}  // namespace quillmere
