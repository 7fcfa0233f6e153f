// SearchDrug: the item lookup and its stock and expiry warnings.
//
// The row of Inventory.dbo.Drug_Info is stored through the Drug's own
// properties, one step after another in a fixed order, with the child
// lookups interleaved where they fall. The order is observable: a failure
// part-way leaves the earlier steps done and the later ones undone, and the
// client sees the failure unchanged, since the lookup has no error handling
// of its own.
#include "db/CommandText.h"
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

// What the stock lookup receives from the caller of SearchDrug.
struct StockArgs {
  const Text& locationID;
  const Text& idNum;
  const bool& isCash;
};

Text textOf(const Recordset& row, TextView column) { return toTextOrEmpty(row.value(column)); }

Variant numberOrZero(const Recordset& row, TextView column) {
  return FieldOrDefault(row.value(column), Variant(std::int16_t{0}));
}

double doubleOf(const Recordset& row, TextView column) {
  return toDouble(numberOrZero(row, column));
}

std::int16_t int16Of(const Recordset& row, TextView column) {
  return toInt16(numberOrZero(row, column));
}

// A child the client replaced by nothing cannot be searched.
template <class T>
T& child(const RefPtr<T>& object) {
  if (!object) throw Error::objectNotSet();
  return *object;
}

using Step = void (*)(Drug&, const Recordset&, const StockArgs&);

const Step kRowSteps[] = {
    [](Drug& d, const Recordset& r, const StockArgs&) { d.setCategory(textOf(r, u"Category")); },
    [](Drug& d, const Recordset& r, const StockArgs&) {
      d.setDescription(textOf(r, u"Description"));
    },
    [](Drug& d, const Recordset& r, const StockArgs&) { d.setDownTime(doubleOf(r, u"DownTime")); },
    [](Drug& d, const Recordset& r, const StockArgs&) { d.setDrugCode(textOf(r, u"DrugCode")); },
    [](Drug& d, const Recordset& r, const StockArgs&) { d.setDrugName(textOf(r, u"DrugName")); },
    [](Drug& d, const Recordset& r, const StockArgs&) { d.setFreight(doubleOf(r, u"Freight")); },
    [](Drug& d, const Recordset& r, const StockArgs&) {
      d.setGenericCode(textOf(r, u"GenericCode"));
    },
    [](Drug& d, const Recordset& r, const StockArgs&) {
      const std::int16_t genericID = int16Of(r, u"GenericCode");
      child(d.Generic()).Search(genericID);
    },
    [](Drug& d, const Recordset& r, const StockArgs&) {
      d.setGenericName(textOf(r, u"GenericName"));
    },
    [](Drug& d, const Recordset& r, const StockArgs&) { d.setListCost(doubleOf(r, u"ListCost")); },
    [](Drug& d, const Recordset& r, const StockArgs&) { d.setMarkupIn(doubleOf(r, u"MarkupIn")); },
    [](Drug& d, const Recordset& r, const StockArgs&) {
      d.setMarkupOut(doubleOf(r, u"MarkupOut"));
    },
    [](Drug& d, const Recordset& r, const StockArgs&) { d.setPacking(doubleOf(r, u"Packing")); },
    [](Drug& d, const Recordset& r, const StockArgs&) { d.setSalesTax(doubleOf(r, u"SalesTax")); },
    // Through text, so that a word such as "True" counts as well as a number.
    [](Drug& d, const Recordset& r, const StockArgs&) {
      d.setStatus(toBool(Variant(textOf(r, u"Status"))));
    },
    [](Drug& d, const Recordset& r, const StockArgs&) {
      d.setSupplierType(textOf(r, u"SupplierType"));
    },
    [](Drug& d, const Recordset& r, const StockArgs&) { d.setVAT(doubleOf(r, u"VAT")); },
    [](Drug& d, const Recordset& r, const StockArgs&) {
      d.setClassificationCode(int16Of(r, u"ClassificationCode"));
    },
    [](Drug& d, const Recordset& r, const StockArgs&) {
      d.setSupplierCode(textOf(r, u"SupplierCode"));
    },
    [](Drug& d, const Recordset& r, const StockArgs&) {
      d.setOralOrInjectible(textOf(r, u"OralOrInjectible"));
    },
    [](Drug& d, const Recordset& r, const StockArgs&) {
      d.setUnitOfMeasureID(int16Of(r, u"UnitOfMeasureCode"));
    },
    [](Drug& d, const Recordset& r, const StockArgs&) {
      d.setItemClassification(textOf(r, u"ItemClassification"));
    },
    [](Drug& d, const Recordset& r, const StockArgs&) {
      d.setItemClassificationName(textOf(r, u"ItemClassificationName"));
    },
    [](Drug& d, const Recordset& r, const StockArgs&) {
      const Text classificationID = textOf(r, u"ItemClassification");
      child(d.Classification()).Search(classificationID);
    },
    // The item code as just stored, not as the caller spelled it.
    [](Drug& d, const Recordset&, const StockArgs& a) {
      d.setFoundInvent(child(d.Invent()).Search(d.DrugCode(), a.locationID, a.idNum, a.isCash));
    },
    [](Drug& d, const Recordset& r, const StockArgs&) {
      d.setSeniorCitizenDiscounted(toBool(r.value(u"SeniorCitizenDiscounted")));
    },
};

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

void warnAbout(const Recordset& row) {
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
  RefPtr<Recordset> row;
  bool found = false;
  bool warn = false;
  {
    // Seven commands, one state of the database: the item, its children
    // and its stock agree with one another. The snapshot ends before a
    // warning waits for the user.
    const Connection::ReadSnapshot snapshot(SharedConnection());
    row = openLookup(db::CommandText(u"Drug_Info").text(strDrugID).text(strLocationID).trailingBlank().str());
    if (row->RecordCount() > 0) {
      const StockArgs stock{strLocationID, IDNum, isCash};
      for (Step step : kRowSteps) step(*this, *row, stock);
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
