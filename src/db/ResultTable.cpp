// Row storage of one answer, row-major, one Variant per cell.
#include "db/ResultTable.h"

#include "quillmere/Error.h"

namespace quillmere::db {

ResultTable::ResultTable(std::vector<Text> columnNames) : names_(std::move(columnNames)) {}

std::optional<std::size_t> ResultTable::findColumn(TextView name) const noexcept {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (equalsIgnoreCase(names_[i], name)) return i;
  return std::nullopt;
}

Variant ResultTable::value(std::size_t row, std::size_t col) const {
  return cells_.at(row * names_.size() + col);
}

VarType ResultTable::type(std::size_t row, std::size_t col) const {
  return cells_.at(row * names_.size() + col).type();
}

void ResultTable::append(Variant value) { cells_.push_back(std::move(value)); }
void ResultTable::appendNull() { cells_.push_back(Variant::null()); }
void ResultTable::appendInt64(std::int64_t v) {
  if (v >= INT32_MIN && v <= INT32_MAX)
    cells_.emplace_back(static_cast<std::int32_t>(v));
  else
    cells_.emplace_back(v);
}
void ResultTable::appendDouble(double v) { cells_.emplace_back(v); }
void ResultTable::appendText(TextView v) { cells_.emplace_back(Text(v)); }

void ResultTable::endRow() {
  if (cells_.size() != (rows_ + 1) * names_.size())
    throw Error(static_cast<std::int32_t>(0x80004005u), u"Quillmere.Recordset",
                u"A row of the answer does not have one value per column");
  ++rows_;
}

}  // namespace quillmere::db
