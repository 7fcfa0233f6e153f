// Invent: the stock and price record of an item at a location, and its
// lookup through Inventory.dbo.Drug_Invent.
//
// The lookup has no handler of its own: the item lookup of Drug and direct
// clients both need the real failure (a conversion, the location lookup's
// own report) rather than the general one. The switch "89" is read on every
// call, since the database may change it at any time; it chooses whether the
// caller's ID number and cash flag reach the procedure.
#include "quillmere/Invent.h"

#include "db/CommandText.h"
#include "errors/ErrorHandling.h"
#include "errors/GuardedProperty.h"
#include "quillmere/Convert.h"
#include "root/Lookup.h"

namespace quillmere {

namespace {

// The first row's 28 columns in the order they are stored. A null in any of
// them fails its conversion; there is no default.
const ColumnBinding<Invent> kInventRow[] = {
    {u"LocationCode", assignVia<&Invent::setLocationCode, toText>},
    {u"DrugCode", assignVia<&Invent::setDrugCode, toText>},
    {u"ExpiryDate", assignVia<&Invent::setExpiryDate, toDate>},
    {u"MarkupIn", assignVia<&Invent::setMarkupIn, toDouble>},
    {u"MarkupOut", assignVia<&Invent::setMarkupOut, toDouble>},
    {u"Packing", assignVia<&Invent::setPacking, toDouble>},
    {u"NetAmount", assignVia<&Invent::setNetAmount, toDouble>},
    {u"QuantityIn", assignVia<&Invent::setQuantityIn, toDouble>},
    {u"QuantityOut", assignVia<&Invent::setQuantityOut, toDouble>},
    {u"OnHand", assignVia<&Invent::setStockOnHand, toDouble>},
    {u"OnOrder", assignVia<&Invent::setOnOrder, toDouble>},
    {u"SellingPriceIn", assignVia<&Invent::setSellingPriceIn, toDouble>},
    {u"SellingPriceOut", assignVia<&Invent::setSellingPriceOut, toDouble>},
    {u"Status", assignVia<&Invent::setStatus, toText>},
    {u"AverageCost", assignVia<&Invent::setAverageCost, toDouble>},
    {u"MinStockLevel", assignVia<&Invent::setMinStockLevel, toDouble>},
    {u"UnitOfMeasureCode", assignVia<&Invent::setUnitOfMeasureID, toInt16>},
    {u"AdditionalCost", assignVia<&Invent::setAdditionalCost, toDouble>},
    {u"BarCode", assignVia<&Invent::setBarCode, toText>},
    {u"RateA", assignVia<&Invent::setRateA, toDouble>},
    {u"RateB", assignVia<&Invent::setRateB, toDouble>},
    {u"RateC", assignVia<&Invent::setRateC, toDouble>},
    {u"RateD", assignVia<&Invent::setRateD, toDouble>},
    {u"RateE", assignVia<&Invent::setRateE, toDouble>},
    {u"OPRate", assignVia<&Invent::setOPRate, toDouble>},
    {u"MacDiscAmount", assignVia<&Invent::setMacDiscAmount, toDouble>},
    {u"MacDiscPercent", assignVia<&Invent::setMacDiscPercent, toDouble>},
    // Kept as text whatever the column's type, unlike ExpiryDate.
    {u"MacExpiryDate", assignVia<&Invent::setMacExpiry, toText>},
};

// Location first, then the item. The long form's odd blanks around its
// separators are what the procedure has always been sent.
Text inventCommand(const Text& drugID, const Text& locationID, const Text& idNum, bool isCash,
                   bool longForm) {
  db::CommandText command(u"Drug_Invent");
  command.text(locationID).text(drugID);
  if (longForm)
    command.text(idNum, u" , ").text(boolToText(isCash), u", ");
  else
    command.trailingBlank();
  return command.str();
}

}  // namespace

Invent::Invent() : classDebugID_(NextClassDebugID()) { location_ = makeRef<quillmere::Location>(); }

Invent::~Invent() { location_.reset(); }

// Plain stored values without a handler of their own.
double Invent::MacDiscPercent() const { return macDiscPercent_; }
void Invent::setMacDiscPercent(double value) { macDiscPercent_ = value; }
double Invent::MacDiscAmount() const { return macDiscAmount_; }
void Invent::setMacDiscAmount(double value) { macDiscAmount_ = value; }
Text Invent::MacExpiry() const { return macExpiry_; }
void Invent::setMacExpiry(const Text& value) { macExpiry_ = value; }
double Invent::OPRate() const { return opRate_; }
void Invent::setOPRate(double value) { opRate_ = value; }
double Invent::RateE() const { return rateE_; }
void Invent::setRateE(double value) { rateE_ = value; }
double Invent::RateD() const { return rateD_; }
void Invent::setRateD(double value) { rateD_ = value; }
double Invent::RateC() const { return rateC_; }
void Invent::setRateC(double value) { rateC_ = value; }
double Invent::RateB() const { return rateB_; }
void Invent::setRateB(double value) { rateB_ = value; }
double Invent::RateA() const { return rateA_; }
void Invent::setRateA(double value) { rateA_ = value; }
Text Invent::LocationCode() const { return locationCode_; }
void Invent::setLocationCode(const Text& value) { locationCode_ = value; }
double Invent::ExpiryDate() const { return expiryDate_; }
void Invent::setExpiryDate(double value) { expiryDate_ = value; }
bool Invent::FoundLocation() const { return foundLocation_; }
void Invent::setFoundLocation(bool value) { foundLocation_ = value; }

// Plain stored values under the standard handler.
Text Invent::UnitOfMeasureName() const {
  return guardedGet(u"Invent:UnitOfMeasureName Property Get", unitOfMeasureName_);
}
void Invent::setUnitOfMeasureName(const Text& value) {
  guardedLet(u"Invent:UnitOfMeasureName Property Let", unitOfMeasureName_, value);
}
std::int16_t Invent::UnitOfMeasureID() const {
  return guardedGet(u"Invent:UnitOfMeasureID Property Get", unitOfMeasureID_);
}
void Invent::setUnitOfMeasureID(std::int16_t value) {
  guardedLet(u"Invent:UnitOfMeasureID Property Let", unitOfMeasureID_, value);
}
Text Invent::BarCode() const { return guardedGet(u"Invent:BarCode Property Get", barCode_); }
void Invent::setBarCode(const Text& value) { guardedLet(u"Invent:BarCode Property Let", barCode_, value); }
double Invent::AdditionalCost() const {
  return guardedGet(u"Invent:AdditionalCost Property Get", additionalCost_);
}
void Invent::setAdditionalCost(double value) {
  guardedLet(u"Invent:AdditionalCost Property Let", additionalCost_, value);
}
double Invent::MinStockLevel() const {
  return guardedGet(u"Invent:MinStockLevel Property Get", minStockLevel_);
}
void Invent::setMinStockLevel(double value) {
  guardedLet(u"Invent:MinStockLevel Property Let", minStockLevel_, value);
}
double Invent::AverageCost() const { return guardedGet(u"Invent:AverageCost Property Get", averageCost_); }
void Invent::setAverageCost(double value) {
  guardedLet(u"Invent:AverageCost Property Let", averageCost_, value);
}
Text Invent::Status() const { return guardedGet(u"Invent:Status Property Get", status_); }
void Invent::setStatus(const Text& value) { guardedLet(u"Invent:Status Property Let", status_, value); }
double Invent::SellingPriceIn() const {
  return guardedGet(u"Invent:SellingPriceIn Property Get", sellingPriceIn_);
}
void Invent::setSellingPriceIn(double value) {
  guardedLet(u"Invent:SellingPriceIn Property Let", sellingPriceIn_, value);
}
double Invent::SellingPriceOut() const {
  return guardedGet(u"Invent:SellingPriceOut Property Get", sellingPriceOut_);
}
void Invent::setSellingPriceOut(double value) {
  guardedLet(u"Invent:SellingPriceOut Property Let", sellingPriceOut_, value);
}
double Invent::OnOrder() const { return guardedGet(u"Invent:OnOrder Property Get", onOrder_); }
void Invent::setOnOrder(double value) { guardedLet(u"Invent:OnOrder Property Let", onOrder_, value); }
double Invent::StockOnHand() const { return guardedGet(u"Invent:StockOnHand Property Get", stockOnHand_); }
void Invent::setStockOnHand(double value) {
  guardedLet(u"Invent:StockOnHand Property Let", stockOnHand_, value);
}
double Invent::QuantityOut() const { return guardedGet(u"Invent:QuantityOut Property Get", quantityOut_); }
void Invent::setQuantityOut(double value) {
  guardedLet(u"Invent:QuantityOut Property Let", quantityOut_, value);
}
double Invent::QuantityIn() const { return guardedGet(u"Invent:QuantityIn Property Get", quantityIn_); }
void Invent::setQuantityIn(double value) {
  guardedLet(u"Invent:QuantityIn Property Let", quantityIn_, value);
}
double Invent::NetAmount() const { return guardedGet(u"Invent:NetAmount Property Get", netAmount_); }
void Invent::setNetAmount(double value) {
  guardedLet(u"Invent:NetAmount Property Let", netAmount_, value);
}
double Invent::Packing() const { return guardedGet(u"Invent:Packing Property Get", packing_); }
void Invent::setPacking(double value) { guardedLet(u"Invent:Packing Property Let", packing_, value); }
double Invent::MarkupIn() const { return guardedGet(u"Invent:MarkupIn Property Get", markupIn_); }
void Invent::setMarkupIn(double value) { guardedLet(u"Invent:MarkupIn Property Let", markupIn_, value); }
double Invent::MarkupOut() const { return guardedGet(u"Invent:MarkupOut Property Get", markupOut_); }
void Invent::setMarkupOut(double value) {
  guardedLet(u"Invent:MarkupOut Property Let", markupOut_, value);
}
Text Invent::DrugName() const { return guardedGet(u"Invent:DrugName Property Get", drugName_); }
void Invent::setDrugName(const Text& value) { guardedLet(u"Invent:DrugName Property Let", drugName_, value); }
Text Invent::DrugCode() const { return guardedGet(u"Invent:DrugCode Property Get", drugCode_); }
void Invent::setDrugCode(const Text& value) { guardedLet(u"Invent:DrugCode Property Let", drugCode_, value); }
RefPtr<Location> Invent::Location() const { return guardedGet(u"Invent:Location Property Get", location_); }
void Invent::setLocation(RefPtr<quillmere::Location> value) {
  guardedLet(u"Invent:Location Property Set", location_, std::move(value));
}

RefPtr<Object> Invent::List(const Text& /*strSearch*/) const {
  return withStandardHandler(u"Invent:List Method", [] { return RefPtr<Object>(); });
}

bool Invent::Search(const Text& strDrugID, const Text& strLocationID, const Text& IDNum,
                    const bool& isCash) {
  // The switch, the stock and its location as of one moment.
  const Connection::ReadSnapshot snapshot(SharedConnection());
  RefPtr<Recordset> rs = makeRef<Recordset>();
  rs->setCursorLocation(adUseClient);
  const bool longForm = ReadInvSwitch(u"89");
  rs->Open(inventCommand(strDrugID, strLocationID, IDNum, isCash, longForm), &SharedConnection(),
           adOpenDynamic, adLockReadOnly, -1);
  bool found = false;
  if (rs->RecordCount() > 0) {
    storeRow(*this, *rs, kInventRow);
    // The location is looked up under the code the row just stored, and
    // whatever the row held; a client's own Location child is filled too.
    if (!location_) throw Error::objectNotSet();
    const bool foundLocation = location_->Search(locationCode_);
    setFoundLocation(foundLocation);
    found = true;
  }
  closeIfOpen(*rs);
  return found;
}

Variant Invent::ClassDebugID() const { return Variant(classDebugID_); }

}  // namespace quillmere
