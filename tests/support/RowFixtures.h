// The rows the lookups' procedures answer, as SQL, built from the bindings
// the lookups store them through: a column a binding gains comes into every
// row here without a test naming it. Each row starts from one sample value
// per column; a test replaces the values it checks.
#pragma once

#include <algorithm>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "automation/ClassInfo.h"
#include "drug/DrugRow.h"
#include "inventory/InventRow.h"
#include "inventory/LocationRow.h"
#include "reference/ClassificationRow.h"
#include "reference/GenericRow.h"
#include "quillmere/Object.h"
#include "quillmere/Text.h"

namespace quillmere::test {

// One row of a procedure's answer as SQL: columns in order, each an SQL
// expression, any of which a test may replace.
class SqlRow {
 public:
  SqlRow() = default;
  SqlRow(std::initializer_list<std::pair<std::string, std::string>> columns) : columns_(columns) {}

  SqlRow with(const std::string& column, const std::string& expression) const {
    SqlRow copy = *this;
    bool known = false;
    for (auto& c : copy.columns_)
      if (c.first == column) {
        c.second = expression;
        known = true;
      }
    if (!known) ADD_FAILURE() << "the row has no column " << column;
    return copy;
  }

  // A column the lookup does not store, such as one that only makes the
  // procedure take its arguments.
  SqlRow plus(const std::string& column, const std::string& expression) const {
    SqlRow copy = *this;
    copy.columns_.emplace_back(column, expression);
    return copy;
  }

  // The same columns in the opposite order.
  SqlRow reversed() const {
    SqlRow copy = *this;
    std::reverse(copy.columns_.begin(), copy.columns_.end());
    return copy;
  }

  // The one-line procedure body answering the row.
  std::string select() const {
    std::string sql = "SELECT ";
    for (const auto& c : columns_) {
      if (&c != &columns_.front()) sql += ", ";
      sql += c.second + " AS " + c.first;
    }
    return sql;
  }

 private:
  std::vector<std::pair<std::string, std::string>> columns_;
};

// A value for a column no sample names, in its property's type and held by
// no preset (MemberWalk's presetValue): the column's own name as text, else 1.
inline std::string sampleFor(const automation::ClassInfo& info, const char16_t* column, const char16_t* property) {
  const automation::Member* m = automation::findMember(info, property);
  if (!m) {
    ADD_FAILURE() << "no member " << toUtf8(property);
    return "NULL";
  }
  if (m->type == automation::ValueType::Text) return "'" + toUtf8(column) + "'";
  return "1";
}

// The row the bindings store, in their order (segments one after another),
// each column's value taken from samples or else from sampleFor. A sample
// naming no bound column is a failure: the fixture would be testing a column
// the lookup never reads.
template <class Record, std::size_t... N>
SqlRow boundRow(std::initializer_list<std::pair<std::string, std::string>> samples,
                const ColumnBinding<Record> (&... segments)[N]) {
  std::vector<const ColumnBinding<Record>*> columns;
  (..., [&] {
    for (const auto& c : segments) columns.push_back(&c);
  }());
  const RefPtr<Record> record = makeRef<Record>();
  for (const auto& s : samples) {
    bool bound = false;
    for (const auto* c : columns) bound = bound || toUtf8(c->column) == s.first;
    if (!bound) ADD_FAILURE() << "no binding reads the sample column " << s.first;
  }
  SqlRow row;
  for (const auto* c : columns) {
    const std::string name = toUtf8(c->column);
    std::string value;
    for (const auto& s : samples)
      if (s.first == name) value = s.second;
    row = row.plus(name, value.empty() ? sampleFor(*record->classInfo(), c->column, c->property) : value);
  }
  return row;
}

// Drug_Invent's row for the location and drug it was asked for. IDNum and
// IsCash are not read: they let the procedure take the long form's four
// arguments.
inline SqlRow inventRow() {
  return boundRow({
                                      {"LocationCode", "?1"},
                                      {"DrugCode", "?2"},
                                      {"ExpiryDate", "'12/31/2026'"},
                                      {"MarkupIn", "1.5"},
                                      {"MarkupOut", "2.5"},
                                      {"Packing", "10"},
                                      {"NetAmount", "3.25"},
                                      {"QuantityIn", "100"},
                                      {"QuantityOut", "40"},
                                      {"OnHand", "60"},
                                      {"OnOrder", "5"},
                                      {"SellingPriceIn", "4.75"},
                                      {"SellingPriceOut", "5.75"},
                                      {"Status", "'A'"},
                                      {"AverageCost", "3.5"},
                                      {"MinStockLevel", "12"},
                                      {"UnitOfMeasureCode", "7"},
                                      {"AdditionalCost", "0.5"},
                                      {"BarCode", "'4800123'"},
                                      {"RateA", "1.1"},
                                      {"RateB", "1.2"},
                                      {"RateC", "1.3"},
                                      {"RateD", "1.4"},
                                      {"RateE", "1.5"},
                                      {"OPRate", "1.6"},
                                      {"MacDiscAmount", "0.75"},
                                      {"MacDiscPercent", "0.2"},
                                      {"MacExpiryDate", "45000.5"},
                                  },
                  kInventColumns)
      .plus("IDNum", "?3")
      .plus("IsCash", "?4");
}

// Drug_Location's row for the location it was asked for.
inline SqlRow locationRow() {
  return boundRow({
                                        {"LocationCode", "?1"},
                                        {"Location", "'Main Pharmacy'"},
                                        {"Status", "'A'"},
                                        {"IsDispensingArea", "1"},
                                        {"IsWareHouse", "0"},
                                        {"AllowOrder", "1"},
                                        {"AllowReceive", "0"},
                                        {"ClinicCode", "'CL1'"},
                                    },
                  kLocationColumns);
}

// Drug_Info's row for the drug it was asked for. stat is read apart from
// the bindings, by the item lookup itself; At lets the procedure take the
// location argument.
inline SqlRow drugRow() {
  return boundRow({
                      {"Category", "'CAT'"},
                      {"Description", "'DESC'"},
                      {"DownTime", "2"},
                      {"DrugCode", "?1"},
                      {"DrugName", "'Amoxicillin 500'"},
                      {"Freight", "3"},
                      {"GenericCode", "'12'"},
                      {"GenericName", "'Amoxicillin'"},
                      {"ListCost", "4"},
                      {"MarkupIn", "5"},
                      {"MarkupOut", "6"},
                      {"Packing", "7"},
                      {"SalesTax", "8"},
                      {"Status", "1"},
                      {"SupplierType", "'ST'"},
                      {"VAT", "9"},
                      {"ClassificationCode", "10"},
                      {"SupplierCode", "'SUP'"},
                      {"OralOrInjectible", "'O'"},
                      {"UnitOfMeasureCode", "11"},
                      {"ItemClassification", "'ANTI'"},
                      {"ItemClassificationName", "'Antibiotics'"},
                      {"SeniorCitizenDiscounted", "1"},
                  },
                  kItemUpToGeneric, kItemUpToClassification, kItemAfterStock)
      .plus("stat", "'A'")
      .plus("At", "?2");
}

// Drug_GenericInfo's row for the generic number it was asked for.
inline SqlRow genericRow() {
  return boundRow({
                      {"GenericID", "?1"},
                      {"GenericName", "'Amoxicillin'"},
                      {"ClassificationID", "3"},
                      {"ClassificationName", "'Penicillins'"},
                      {"Status", "0"},
                  },
                  kGenericColumns);
}

// Drug_ItemClassInfo's row for the classification it was asked for.
inline SqlRow itemClassRow() {
  return boundRow({
                      {"ItemClassID", "?1"},
                      {"ItemClassName", "'Antibiotics'"},
                      {"ItemClassType", "'D'"},
                      {"Status", "'A'"},
                  },
                  kClassificationColumns);
}

}  // namespace quillmere::test
