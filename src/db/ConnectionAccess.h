// SPDX-License-Identifier: MIT
//
// What the library and its tests do with a Connection and a Recordset that
// a client may not: run a command for its rows without a Recordset, hand
// rows to a Recordset, and watch every command text sent. Kept out of the
// installed headers so that no client builds on them.
#pragma once

#include <functional>
#include <memory>

#include "db/FaultInjection.h"
#include "db/ResultTable.h"
#include "quillmere/Connection.h"
#include "quillmere/Recordset.h"
#include "quillmere/Text.h"

namespace quillmere {

namespace detail {

// The one friend of Connection and Recordset; reached through the free
// functions below.
struct ConnectionAccess {
  static std::shared_ptr<const db::ResultTable> run(Connection& connection, const Text& commandText);
  static void attach(Recordset& recordset, std::shared_ptr<const db::ResultTable> rows);
  static void open(Recordset& recordset, Text&& source, Connection* activeConnection);
  static void setTraceHook(Connection& connection, std::function<void(const Text&)> hook);
  static db::FieldCell firstField(const Recordset& recordset, TextView column, db::ColumnPlaces& places,
                                  std::size_t binding);
  static std::size_t columnOf(const Recordset& recordset, TextView column, db::ColumnPlaces& places,
                              std::size_t binding);
};

}  // namespace detail

namespace db {

// Sees every command text exactly as sent to the provider. Off unless a
// test installs one.
using TraceHook = std::function<void(const Text& commandText)>;

// Runs a command and returns its rows; the Recordset and Execute use it.
// 3709 when the connection is closed.
inline std::shared_ptr<const ResultTable> run(Connection& connection, const Text& commandText) {
  return detail::ConnectionAccess::run(connection, commandText);
}

// Replaces the rows a Recordset holds, positioned on the first.
inline void attach(Recordset& recordset, std::shared_ptr<const ResultTable> rows) {
  detail::ConnectionAccess::attach(recordset, std::move(rows));
}

// A row store's reads of the current row: each field read has the checks,
// failures and checkpoint of Recordset::value(column), without the
// Variant. The result set cannot change while a row is stored, so whether
// it is open and on a record is found at the first read; a column is found
// by name only the first time binding `binding` of the store reads answers
// of these column names.
class RowReader {
 public:
  RowReader(const Recordset& recordset, ColumnPlaces& places) noexcept : rs_(recordset), places_(places) {}

  FieldCell field(TextView column, std::size_t binding) {
    fault::checkpoint(fault::Op::FieldRead);
    if (!rows_) {
      const FieldCell first = detail::ConnectionAccess::firstField(rs_, column, places_, binding);
      rows_ = first.rows;
      row_ = first.row;
      return first;
    }
    std::size_t col = places_.at[binding];
    if (col == ColumnPlaces::kUnknown) col = detail::ConnectionAccess::columnOf(rs_, column, places_, binding);
    return {rows_, row_, col};
  }

 private:
  const Recordset& rs_;
  ColumnPlaces& places_;
  const ResultTable* rows_ = nullptr;
  std::size_t row_ = 0;
};

// Recordset::Open of a command text the caller gives up, kept as the Source
// without a copy.
inline void open(Recordset& recordset, Text&& source, Connection* activeConnection) {
  detail::ConnectionAccess::open(recordset, std::move(source), activeConnection);
}

inline void setTraceHook(Connection& connection, TraceHook hook) {
  detail::ConnectionAccess::setTraceHook(connection, std::move(hook));
}

// A hook seen by every Connection of the process, for tracing the shared
// connection before it exists.
void setGlobalTraceHook(TraceHook hook);

}  // namespace db
}  // namespace quillmere
