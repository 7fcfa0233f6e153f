// Generic: the lookup of a generic name through
// Inventory.dbo.Drug_GenericInfo.
//
// A generic name's status is a number with 0 meaning active (a
// classification's is a letter; each lookup keeps its own rule). A null
// status reads as inactive; a status that is not a number at all fails.
// Failures keep their own number and text so that the item lookup's caller
// learns what the database said.
#include "quillmere/Generic.h"

#include "automation/Properties.h"
#include "db/CommandText.h"
#include "errors/ErrorHandling.h"
#include "quillmere/Convert.h"
#include "reference/GenericMembers.h"
#include "reference/GenericRow.h"
#include "root/Lookup.h"

namespace quillmere {

bool Generic::Search(const std::int16_t& GenericID) {
  return withReraise(u"Generic.Search", [&] {
    db::LookupRows rs = openLookup(db::CommandText(u"Drug_GenericInfo").int16(GenericID));
    bool found = false;
    if (rs.RecordCount() < 1) {
      setGenericID(0);
      setGenericName(Text());
      setClassificationID(0);
      setClassificationName(Text());
      setActive(false);
    } else {
      storeRow<kGenericColumns>(*this, rs);
      found = true;
    }
    closeIfOpen(rs);
    return found;
  });
}

// The stored properties, as the member list declares them.
#define VALUE(...) QUILLMERE_VALUE_ACCESSORS(Generic, __VA_ARGS__)
#define CHILD(...) QUILLMERE_CHILD_ACCESSORS(Generic, __VA_ARGS__)
QUILLMERE_GENERIC_MEMBERS(VALUE, CHILD, QUILLMERE_NO_ACCESSORS)
#undef VALUE
#undef CHILD

}  // namespace quillmere
