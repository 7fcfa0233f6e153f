// Location: a stock location, its attributes and its Clinic child, and the
// lookup that loads it from Inventory.dbo.Drug_Location.
//
// The lookup stores the location's clinic code but leaves the Clinic child
// and FoundClinic alone: the two records are kept apart on purpose, and a
// client that wants the clinic looks it up itself.
#include "quillmere/Location.h"

#include "automation/Properties.h"
#include "db/CommandText.h"
#include "errors/ErrorHandling.h"
#include "inventory/LocationMembers.h"
#include "inventory/LocationRow.h"
#include "quillmere/Convert.h"
#include "root/Lookup.h"

namespace quillmere {

Location::Location() : classDebugID_(NextClassDebugID()) { clinic_ = makeRef<quillmere::Clinic>(); }

Location::~Location() { clinic_.reset(); }

// The stored properties, as the member list declares them.
#define VALUE(...) QUILLMERE_VALUE_ACCESSORS(Location, __VA_ARGS__)
#define CHILD(...) QUILLMERE_CHILD_ACCESSORS(Location, __VA_ARGS__)
QUILLMERE_LOCATION_MEMBERS(VALUE, CHILD, QUILLMERE_NO_ACCESSORS)
#undef VALUE
#undef CHILD

bool Location::Search(const Text& strLocationID) {
  return withStandardHandler(u"Location:Search Method", [&] {
    db::LookupRows rs = openLookup(db::CommandText(u"Drug_Location").text(strLocationID));
    bool found = false;
    if (rs.RecordCount() > 0) {
      storeRow<kLocationColumns>(*this, rs);
      found = true;
    }
    closeIfOpen(rs);
    return found;
  });
}

Variant Location::ClassDebugID() const { return Variant(classDebugID_); }

}  // namespace quillmere
