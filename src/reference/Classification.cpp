// Classification: an item classification and its lookup through
// Inventory.dbo.Drug_ItemClassInfo.
//
// A classification is active only when its status is exactly "A"; any
// other value, a null among them, reads as inactive rather than failing,
// since the item lookup must still complete for such rows.
#include "quillmere/Classification.h"

#include "db/CommandText.h"
#include "errors/ErrorHandling.h"
#include "errors/GuardedProperty.h"
#include "quillmere/Convert.h"
#include "root/Lookup.h"

namespace quillmere {

namespace {

bool isActiveStatus(const Variant& status) {
  return status.type() == VarType::Text && status.text() == u"A";
}

}  // namespace

Classification::Classification() : classDebugID_(NextClassDebugID()) {}

Classification::~Classification() = default;

bool Classification::Active() const { return active_; }
void Classification::setActive(bool value) { active_ = value; }
Text Classification::ClassificationType() const { return classificationType_; }
void Classification::setClassificationType(const Text& value) { classificationType_ = value; }

Text Classification::getClassification() const {
  return guardedGet(u"Classification:Classification Property Get", classification_);
}
void Classification::setClassification(const Text& value) {
  guardedLet(u"Classification:Classification Property Let", classification_, value);
}
Text Classification::ClassificationCode() const {
  return guardedGet(u"Classification:ClassificationCode Property Get", classificationCode_);
}
void Classification::setClassificationCode(const Text& value) {
  guardedLet(u"Classification:ClassificationCode Property Let", classificationCode_, value);
}

RefPtr<Object> Classification::List() const {
  return withStandardHandler(u"Classification:List Method", [] { return RefPtr<Object>(); });
}

bool Classification::Search(const Text& strClassificationID) {
  return withStandardHandler(u"Classification:Search Method", [&] {
    RefPtr<Recordset> rs =
        openLookup(db::CommandText(u"Drug_ItemClassInfo").text(strClassificationID).str());
    bool found = false;
    if (rs->RecordCount() < 1) {
      setClassificationCode(Text());
      setClassification(Text());
      setClassificationType(Text());
      setActive(false);
    } else {
      setClassificationCode(toText(rs->value(u"ItemClassID")));
      setClassification(toText(rs->value(u"ItemClassName")));
      setClassificationType(toText(rs->value(u"ItemClassType")));
      setActive(isActiveStatus(rs->value(u"Status")));
      found = true;
    }
    closeIfOpen(*rs);
    return found;
  });
}

Variant Classification::ClassDebugID() const { return Variant(classDebugID_); }

}  // namespace quillmere
