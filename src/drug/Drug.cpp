// The Drug record: creation, teardown and the property accessors.
//
// Creation takes the serial before any child exists, so the children's
// serials follow the Drug's; the teardown releases the children explicitly in
// the reverse order of a fixed list, which a child with a destructor of its
// own may observe. Seventeen accessors carry the standard handler, each under
// its own source; the others are plain storage declared in the header.
#include "quillmere/Drug.h"

#include "errors/ErrorHandling.h"
#include "quillmere/ChargeSlip.h"
#include "quillmere/Classification.h"
#include "quillmere/Generic.h"
#include "quillmere/Invent.h"
#include "quillmere/Supplier.h"
#include "quillmere/UnitOfMeasure.h"

namespace quillmere {

namespace {

template <class T, class V>
void store(TextView source, T& field, V&& value) {
  withStandardHandler(source, [&] { field = std::forward<V>(value); });
}

template <class T>
T load(TextView source, const T& field) {
  return withStandardHandler(source, [&]() -> T { return field; });
}

}  // namespace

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

Text Drug::DrugName() const { return load(u"Drug:DrugName Property Get", drugName_); }
void Drug::setDrugName(const Text& v) { store(u"Drug:DrugName Property Let", drugName_, v); }
Text Drug::DrugCode() const { return load(u"Drug:DrugCode Property Get", drugCode_); }
void Drug::setDrugCode(const Text& v) { store(u"Drug:DrugCode Property Let", drugCode_, v); }
Text Drug::Description() const { return load(u"Drug:Description Property Get", description_); }
void Drug::setDescription(const Text& v) {
  store(u"Drug:Description Property Let", description_, v);
}
double Drug::MarkupIn() const { return load(u"Drug:MarkupIn Property Get", markupIn_); }
void Drug::setMarkupIn(double v) { store(u"Drug:MarkupIn Property Let", markupIn_, v); }
double Drug::MarkupOut() const { return load(u"Drug:MarkupOut Property Get", markupOut_); }
void Drug::setMarkupOut(double v) { store(u"Drug:MarkupOut Property Let", markupOut_, v); }
double Drug::DownTime() const { return load(u"Drug:DownTime Property Get", downTime_); }
void Drug::setDownTime(double v) { store(u"Drug:DownTime Property Let", downTime_, v); }
double Drug::ListCost() const { return load(u"Drug:ListCost Property Get", listCost_); }
void Drug::setListCost(double v) { store(u"Drug:ListCost Property Let", listCost_, v); }
double Drug::Freight() const { return load(u"Drug:Freight Property Get", freight_); }
void Drug::setFreight(double v) { store(u"Drug:Freight Property Let", freight_, v); }
double Drug::SalesTax() const { return load(u"Drug:SalesTax Property Get", salesTax_); }
void Drug::setSalesTax(double v) { store(u"Drug:SalesTax Property Let", salesTax_, v); }
bool Drug::Status() const { return load(u"Drug:Status Property Get", status_); }
void Drug::setStatus(bool v) { store(u"Drug:Status Property Let", status_, v); }
Text Drug::Category() const { return load(u"Drug:Category Property Get", category_); }
void Drug::setCategory(const Text& v) { store(u"Drug:Category Property Let", category_, v); }
double Drug::Packing() const { return load(u"Drug:Packing Property Get", packing_); }
void Drug::setPacking(double v) { store(u"Drug:Packing Property Let", packing_, v); }
double Drug::VAT() const { return load(u"Drug:VAT Property Get", vat_); }
void Drug::setVAT(double v) { store(u"Drug:VAT Property Let", vat_, v); }
Text Drug::GenericCode() const { return load(u"Drug:GenericCode Property Get", genericCode_); }
void Drug::setGenericCode(const Text& v) {
  store(u"Drug:GenericCode Property Let", genericCode_, v);
}
Text Drug::GenericName() const { return load(u"Drug:GenericName Property Get", genericName_); }
void Drug::setGenericName(const Text& v) {
  store(u"Drug:GenericName Property Let", genericName_, v);
}

RefPtr<Supplier> Drug::Supplier() const { return load(u"Drug:Supplier Property Get", supplier_); }
void Drug::setSupplier(RefPtr<quillmere::Supplier> v) {
  store(u"Drug:Supplier Property Set", supplier_, std::move(v));
}
RefPtr<Classification> Drug::Classification() const {
  return load(u"Drug:Classification Property Get", classification_);
}
void Drug::setClassification(RefPtr<quillmere::Classification> v) {
  store(u"Drug:Classification Property Set", classification_, std::move(v));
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
