// LookupRows: the result set of one lookup.
//
// Every Search of the record classes opens a fresh client-side, read-only
// result set on the shared connection, reads at most its first row and
// closes it; the result set never leaves the member. LookupRows is that
// result set without a Recordset object around it. Its open, RecordCount,
// field reads and Close make the same checks, raise the same errors (number,
// source and text) and pass the same fault checkpoints as the Recordset's,
// in the same order, and read the same rows. What it leaves out is the
// Recordset's own state (filter, sort, view, bookmarks, clones), which a
// lookup never uses and would otherwise make and release on each of its
// commands, seven of them in an item lookup.
#pragma once

#include <cstddef>
#include <cstdint>

#include "db/CommandText.h"
#include "db/FaultInjection.h"
#include "db/ResultTable.h"
#include "quillmere/Connection.h"
#include "quillmere/Text.h"
#include "quillmere/Variant.h"

namespace quillmere::db {

class LookupRows {
 public:
  // As Recordset::Open(commandText, &connection, adOpenDynamic,
  // adLockReadOnly) of a fresh client-side Recordset: 3709 when the
  // connection is not open; closed when the command gives no rows.
  LookupRows(const Text& commandText, Connection& connection);
  // The same for a call the component built.
  LookupRows(const CommandText& command, Connection& connection);

  bool isOpen() const noexcept { return rows_ != nullptr; }
  // 3704 once closed, as each read below.
  std::int32_t RecordCount() const;
  // The current (first) row's value in that column: 3265 for a column it
  // lacks, 3021 when there is no row.
  Variant value(TextView column) const;
  void Close();

  // A row store's first read of a row, and a column it has not placed yet
  // (RowReader).
  FieldCell firstField(TextView column, ColumnPlaces& places, std::size_t binding) const;
  std::size_t columnOf(TextView column, ColumnPlaces& places, std::size_t binding) const;

 private:
  // The open's checks, before its command runs.
  static Connection& opening(Connection& connection);
  void requireOpen() const;
  std::size_t fieldIndex(TextView column) const;

  ResultPtr rows_;
  // Where the next field read by name is looked for first: readers mostly
  // go through the columns in order.
  mutable std::size_t nextColumn_ = 0;
};

// A row store's reads of the current row: each field read has the checks,
// failures and checkpoint of LookupRows::value(column), without the
// Variant. The result set cannot change while a row is stored, so whether
// it is open and on a record is found at the first read; a column is found
// by name only the first time binding `binding` of the store reads answers
// of these column names.
class RowReader {
 public:
  RowReader(const LookupRows& rows, ColumnPlaces& places) noexcept : rs_(rows), places_(places) {}

  // The column is the binding's name as written, its length found only
  // where the name is looked up: most reads go by the place found before.
  FieldCell field(const char16_t* column, std::size_t binding) {
    fault::checkpoint(fault::Op::FieldRead);
    if (!rows_) {
      const FieldCell first = rs_.firstField(column, places_, binding);
      rows_ = first.rows;
      row_ = first.row;
      return first;
    }
    std::size_t col = places_.at[binding];
    if (col == ColumnPlaces::kUnknown) col = rs_.columnOf(column, places_, binding);
    return {rows_, row_, col};
  }

 private:
  const LookupRows& rs_;
  ColumnPlaces& places_;
  const ResultTable* rows_ = nullptr;
  std::size_t row_ = 0;
};

}  // namespace quillmere::db
