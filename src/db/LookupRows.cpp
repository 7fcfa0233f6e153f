#include "db/LookupRows.h"

#include <algorithm>
#include <iterator>

#include "db/ConnectionAccess.h"
#include "db/PlatformErrors.h"
#include "quillmere/Error.h"
#include "quillmere/Recordset.h"

namespace quillmere::db {

namespace {

[[noreturn]] void raise(std::int32_t number, TextView text) { throw Error(number, kRecordsetSource, Text(text)); }

}  // namespace

Connection& LookupRows::opening(Connection& connection) {
  fault::checkpoint(fault::Op::RecordsetOpen);
  if (connection.State() != adStateOpen) raise(adErrInvalidConnection, text::kInvalidConnection);
  return connection;
}

LookupRows::LookupRows(const Text& commandText, Connection& connection)
    : rows_(run(opening(connection), commandText)) {}

LookupRows::LookupRows(const CommandText& command, Connection& connection)
    : rows_(run(opening(connection), command)) {}

void LookupRows::requireOpen() const {
  if (!rows_) raise(adErrObjectClosed, text::kObjectClosed);
}

std::int32_t LookupRows::RecordCount() const {
  fault::checkpoint(fault::Op::RecordCount);
  requireOpen();
  return static_cast<std::int32_t>(rows_->rowCount());
}

std::size_t LookupRows::fieldIndex(TextView column) const {
  requireOpen();
  const auto col = rows_->findColumn(column, nextColumn_);
  if (!col) raise(adErrItemNotFound, text::itemNotFound(column));
  nextColumn_ = *col + 1;
  return *col;
}

Variant LookupRows::value(TextView column) const {
  fault::checkpoint(fault::Op::FieldRead);
  const std::size_t col = fieldIndex(column);
  if (rows_->rowCount() == 0) raise(adErrNoCurrentRecord, text::kNoCurrentRecord);
  return rows_->value(0, col);
}

FieldCell LookupRows::firstField(TextView column, ColumnPlaces& places, std::size_t binding) const {
  requireOpen();
  if (places.names != rows_->columnNames()) {
    places.names = rows_->columnNames();
    std::fill(std::begin(places.at), std::end(places.at), ColumnPlaces::kUnknown);
  }
  std::size_t col = places.at[binding];
  if (col == ColumnPlaces::kUnknown) col = columnOf(column, places, binding);
  if (rows_->rowCount() == 0) raise(adErrNoCurrentRecord, text::kNoCurrentRecord);
  return {rows_.get(), 0, col};
}

std::size_t LookupRows::columnOf(TextView column, ColumnPlaces& places, std::size_t binding) const {
  const std::size_t col = fieldIndex(column);
  if (col < ColumnPlaces::kUnknown) places.at[binding] = static_cast<std::uint16_t>(col);
  return col;
}

void LookupRows::Close() {
  fault::checkpoint(fault::Op::RecordsetClose);
  requireOpen();
  rows_.reset();
}

}  // namespace quillmere::db
