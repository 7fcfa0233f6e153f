// Location: a stock location, its attributes and its Clinic child, and the
// lookup that loads it from Inventory.dbo.Drug_Location.
//
// The lookup stores the location's clinic code but leaves the Clinic child
// and FoundClinic alone: the two records are kept apart on purpose, and a
// client that wants the clinic looks it up itself.
#include "quillmere/Location.h"

#include "db/CommandText.h"
#include "errors/ErrorHandling.h"
#include "errors/GuardedProperty.h"
#include "quillmere/Convert.h"
#include "root/Lookup.h"

namespace quillmere {

namespace {

// The first row's columns in the order they are stored.
const ColumnBinding<Location> kLocationRow[] = {
    {u"LocationCode", assignVia<&Location::setLocationCode, toText>},
    {u"Location", assignVia<&Location::setLocationName, toText>},
    {u"Status", assignVia<&Location::setStatus, toText>},
    {u"IsDispensingArea", assignVia<&Location::setIsDispensingArea, toBool>},
    {u"IsWareHouse", assignVia<&Location::setIsWareHouse, toBool>},
    {u"AllowOrder", assignVia<&Location::setAllowOrder, toBool>},
    {u"AllowReceive", assignVia<&Location::setAllowReceive, toBool>},
    {u"ClinicCode", assignVia<&Location::setClinicCode, toText>},
};

}  // namespace

Location::Location() : classDebugID_(NextClassDebugID()) { clinic_ = makeRef<quillmere::Clinic>(); }

Location::~Location() { clinic_.reset(); }

Text Location::ClinicCode() const { return clinicCode_; }
void Location::setClinicCode(const Text& value) { clinicCode_ = value; }
bool Location::FoundClinic() const { return foundClinic_; }
void Location::setFoundClinic(bool value) { foundClinic_ = value; }

RefPtr<Clinic> Location::Clinic() const { return guardedGet(u"Location:Clinic Property Get", clinic_); }
void Location::setClinic(RefPtr<quillmere::Clinic> value) {
  guardedLet(u"Location:Clinic Property Set", clinic_, std::move(value));
}
bool Location::AllowReceive() const {
  return guardedGet(u"Location:AllowReceive Property Get", allowReceive_);
}
void Location::setAllowReceive(bool value) {
  guardedLet(u"Location:AllowReceive Property Let", allowReceive_, value);
}
bool Location::AllowOrder() const { return guardedGet(u"Location:AllowOrder Property Get", allowOrder_); }
void Location::setAllowOrder(bool value) {
  guardedLet(u"Location:AllowOrder Property Let", allowOrder_, value);
}
bool Location::IsDispensingArea() const {
  return guardedGet(u"Location:IsDispensingArea Property Get", isDispensingArea_);
}
void Location::setIsDispensingArea(bool value) {
  guardedLet(u"Location:IsDispensingArea Property Let", isDispensingArea_, value);
}
bool Location::IsWareHouse() const {
  return guardedGet(u"Location:IsWareHouse Property Get", isWareHouse_);
}
void Location::setIsWareHouse(bool value) {
  guardedLet(u"Location:IsWareHouse Property Let", isWareHouse_, value);
}
Text Location::Status() const { return guardedGet(u"Location:Status Property Get", status_); }
void Location::setStatus(const Text& value) {
  guardedLet(u"Location:Status Property Let", status_, value);
}
Text Location::LocationName() const {
  return guardedGet(u"Location:LocationName Property Get", locationName_);
}
void Location::setLocationName(const Text& value) {
  guardedLet(u"Location:LocationName Property Let", locationName_, value);
}
Text Location::LocationCode() const {
  return guardedGet(u"Location:LocationCode Property Get", locationCode_);
}
void Location::setLocationCode(const Text& value) {
  guardedLet(u"Location:LocationCode Property Let", locationCode_, value);
}

bool Location::Search(const Text& strLocationID) {
  return withStandardHandler(u"Location:Search Method", [&] {
    RefPtr<Recordset> rs = openLookup(db::CommandText(u"Drug_Location").text(strLocationID).str());
    bool found = false;
    if (rs->RecordCount() > 0) {
      storeRow(*this, *rs, kLocationRow);
      found = true;
    }
    closeIfOpen(*rs);
    return found;
  });
}

Variant Location::ClassDebugID() const { return Variant(classDebugID_); }

}  // namespace quillmere
