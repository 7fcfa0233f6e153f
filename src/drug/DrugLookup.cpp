// SearchDrug: the item lookup and its stock and expiry warnings.
//
// The row of Inventory.dbo.Drug_Info is stored through the Drug's own
// properties, column by column in a fixed order, with the child lookups as
// steps between the segments of columns. The order is observable: a failure
// part-way leaves the earlier steps done and the later ones undone, and the
// client sees the failure unchanged, since the lookup has no error handling
// of its own.
#include <optional>

#include "db/CommandText.h"
#include "drug/DrugRow.h"
#include "quillmere/Classification.h"
#include "quillmere/Convert.h"
#include "quillmere/Drug.h"
#include "quillmere/Error.h"
#include "quillmere/Generic.h"
#include "quillmere/Invent.h"
#include "quillmere/MessageBox.h"
#include "root/Lookup.h"
#include "root/ModuleData.h"

namespace quillmere {

namespace {

Text textOf(const db::LookupRows& row, TextView column) { return toTextOrEmpty(row.value(column)); }

// A child the client replaced by nothing cannot be searched.
template <class T>
T& child(const RefPtr<T>& object) {
  if (!object) throw Error::objectNotSet();
  return *object;
}

struct Warning {
  TextView stat;
  TextView message;
};

// Compared exactly: "a" is not "A".
constexpr Warning kWarnings[] = {
    {u"A", u"Drug is nearly expiring."},
    {u"B", u"Drug is below stock level."},
    {u"E", u"Drug has expired."},
};

void warnAbout(const db::LookupRows& row) {
  const Text code = textOf(row, u"stat");
  for (const Warning& w : kWarnings) {
    if (code == w.stat) {
      ShowInformationMessage(Text(w.message));
      return;
    }
  }
}

}  // namespace

bool Drug::SearchDrug(const Text& strDrugID, const Text& strLocationID, const bool& PromptUser,
                      const Text& IDNum, const bool& isCash) {
  std::optional<db::LookupRows> row;
  bool found = false;
  bool warn = false;
  {
    // Seven commands, one state of the database: the item, its children
    // and its stock agree with one another. The snapshot ends before a
    // warning waits for the user.
    const Connection::ReadSnapshot snapshot(SharedConnection());
    row.emplace(openLookup(db::CommandText(u"Drug_Info").text(strDrugID).text(strLocationID).trailingBlank()));
    if (row->RecordCount() > 0) {
      storeRow<kItemUpToGeneric>(*this, *row);
      child(Generic()).Search(int16OrZero(row->value(u"GenericCode")));
      storeRow<kItemUpToClassification>(*this, *row);
      child(Classification()).Search(textOf(*row, u"ItemClassification"));
      // The item code as just stored, not as the caller spelled it.
      setFoundInvent(child(Invent()).Search(DrugCode(), strLocationID, IDNum, isCash));
      storeRow<kItemAfterStock>(*this, *row);
      found = true;
      // Read on every found item, asked for a warning or not.
      const bool warningsOn = ReadInvSwitch(u"88");
      warn = PromptUser && warningsOn;
    }
  }
  if (warn) warnAbout(*row);

  closeIfOpen(*row);
  return found;
}

}  // namespace quillmere
