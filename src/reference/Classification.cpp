// Classification: an item classification and its lookup through
// Inventory.dbo.Drug_ItemClassInfo.
//
// A classification is active only when its status is exactly "A"; any
// other value, a null among them, reads as inactive rather than failing,
// since the item lookup must still complete for such rows.
#include "quillmere/Classification.h"

#include "automation/Properties.h"
#include "db/CommandText.h"
#include "errors/ErrorHandling.h"
#include "quillmere/Convert.h"
#include "reference/ClassificationMembers.h"
#include "reference/ClassificationRow.h"
#include "root/Lookup.h"

namespace quillmere {

Classification::Classification() : classDebugID_(NextClassDebugID()) {}

Classification::~Classification() = default;

// The stored properties, as the member list declares them.
#define VALUE(...) QUILLMERE_VALUE_ACCESSORS(Classification, __VA_ARGS__)
#define CHILD(...) QUILLMERE_CHILD_ACCESSORS(Classification, __VA_ARGS__)
QUILLMERE_CLASSIFICATION_MEMBERS(VALUE, CHILD, QUILLMERE_NO_ACCESSORS)
#undef VALUE
#undef CHILD

RefPtr<Object> Classification::List() const {
  return withStandardHandler(u"Classification:List Method", [] { return RefPtr<Object>(); });
}

bool Classification::Search(const Text& strClassificationID) {
  return withStandardHandler(u"Classification:Search Method", [&] {
    db::LookupRows rs =
        openLookup(db::CommandText(u"Drug_ItemClassInfo").text(strClassificationID));
    bool found = false;
    if (rs.RecordCount() < 1) {
      setClassificationCode(Text());
      setClassification(Text());
      setClassificationType(Text());
      setActive(false);
    } else {
      storeRow<kClassificationColumns>(*this, rs);
      found = true;
    }
    closeIfOpen(rs);
    return found;
  });
}

Variant Classification::ClassDebugID() const { return Variant(classDebugID_); }

}  // namespace quillmere
