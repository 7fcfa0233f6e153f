// Invent: the stock and price record of an item at a location, and its
// lookup through Inventory.dbo.Drug_Invent.
//
// The lookup has no handler of its own: the item lookup of Drug and direct
// clients both need the real failure (a conversion, the location lookup's
// own report) rather than the general one. The switch "89" is read on every
// call, since the database may change it at any time; it chooses whether the
// caller's ID number and cash flag reach the procedure.
#include "quillmere/Invent.h"

#include "automation/Properties.h"
#include "db/CommandText.h"
#include "errors/ErrorHandling.h"
#include "inventory/InventMembers.h"
#include "inventory/InventRow.h"
#include "quillmere/Convert.h"
#include "root/Lookup.h"

namespace quillmere {

namespace {

// Location first, then the item. The long form's odd blanks around its
// separators are what the procedure has always been sent.
db::CommandText inventCommand(const Text& drugID, const Text& locationID, const Text& idNum,
                              bool isCash, bool longForm) {
  db::CommandText command(u"Drug_Invent");
  command.text(locationID).text(drugID);
  if (longForm)
    command.text(idNum, u" , ").text(boolToText(isCash), u", ");
  else
    command.trailingBlank();
  return command;
}

}  // namespace

Invent::Invent() : classDebugID_(NextClassDebugID()) { location_ = makeRef<quillmere::Location>(); }

Invent::~Invent() { location_.reset(); }

// The stored properties, as the member list declares them.
#define VALUE(...) QUILLMERE_VALUE_ACCESSORS(Invent, __VA_ARGS__)
#define CHILD(...) QUILLMERE_CHILD_ACCESSORS(Invent, __VA_ARGS__)
QUILLMERE_INVENT_MEMBERS(VALUE, CHILD, QUILLMERE_NO_ACCESSORS)
#undef VALUE
#undef CHILD

// Plain stored values under the standard handler.

RefPtr<Object> Invent::List(const Text& /*strSearch*/) const {
  return withStandardHandler(u"Invent:List Method", [] { return RefPtr<Object>(); });
}

bool Invent::Search(const Text& strDrugID, const Text& strLocationID, const Text& IDNum,
                    const bool& isCash) {
  // The switch, the stock and its location as of one moment.
  const Connection::ReadSnapshot snapshot(SharedConnection());
  const bool longForm = ReadInvSwitch(u"89");
  db::LookupRows rs = openLookup(inventCommand(strDrugID, strLocationID, IDNum, isCash, longForm));
  bool found = false;
  if (rs.RecordCount() > 0) {
    storeRow<kInventColumns>(*this, rs);
    // The location is looked up under the code the row just stored, and
    // whatever the row held; a client's own Location child is filled too.
    if (!location_) throw Error::objectNotSet();
    const bool foundLocation = location_->Search(locationCode_);
    setFoundLocation(foundLocation);
    found = true;
  }
  closeIfOpen(rs);
  return found;
}

Variant Invent::ClassDebugID() const { return Variant(classDebugID_); }

}  // namespace quillmere
