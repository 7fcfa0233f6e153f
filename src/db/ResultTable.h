// ResultTable: the rows of one answer, held client-side.
//
// A provider fetches every row of the first result that has columns into one
// ResultTable; a Recordset then walks it. The table is immutable once built
// and shared by reference, so reopening a Recordset swaps one pointer and
// every reference to that Recordset sees the new rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "quillmere/Text.h"
#include "quillmere/Variant.h"

namespace quillmere::db {

class ResultTable {
 public:
  explicit ResultTable(std::vector<Text> columnNames);

  std::size_t columnCount() const noexcept { return names_.size(); }
  std::size_t rowCount() const noexcept { return rows_; }
  const Text& columnName(std::size_t col) const { return names_.at(col); }
  // Case-insensitive, as ADO's Fields collection looks names up.
  std::optional<std::size_t> findColumn(TextView name) const noexcept;

  Variant value(std::size_t row, std::size_t col) const;
  VarType type(std::size_t row, std::size_t col) const;

  // Building, one row at a time, values in column order.
  void append(Variant value);
  void appendNull();
  void appendInt64(std::int64_t v);
  void appendDouble(double v);
  void appendText(TextView v);
  void endRow();

 private:
  std::vector<Text> names_;
  std::vector<Variant> cells_;
  std::size_t rows_ = 0;
};

using ResultPtr = std::shared_ptr<const ResultTable>;

}  // namespace quillmere::db
