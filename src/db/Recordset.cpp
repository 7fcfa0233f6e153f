// Recordset: walks the rows that a provider fetched for one command.
//
// Position follows ADO: -1 is BOF, rowCount is EOF, an empty answer is at
// both at once. State is open exactly while rows are attached.
#include "quillmere/Recordset.h"

#include "db/FaultInjection.h"
#include "db/ResultTable.h"
#include "quillmere/Error.h"

namespace quillmere {

namespace {

constexpr char16_t kSource[] = u"Quillmere.Recordset";

[[noreturn]] void raise(std::int32_t number, TextView text) { throw Error(number, kSource, Text(text)); }

constexpr char16_t kClosedText[] = u"Operation is not allowed when the object is closed.";
constexpr char16_t kNoCurrentText[] =
    u"Either BOF or EOF is True, or the current record has been deleted. Requested operation "
    u"requires a current record.";
constexpr char16_t kNotFoundText[] =
    u"Item cannot be found in the collection corresponding to the requested name or ordinal.";

}  // namespace

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

std::int32_t Recordset::State() const noexcept { return rows_ ? adStateOpen : adStateClosed; }

void Recordset::Close() {
  db::fault::checkpoint(db::fault::Op::RecordsetClose);
  requireOpen();
  rows_.reset();
  position_ = 0;
}

void Recordset::setCursorLocation(std::int32_t location) {
  if (rows_) raise(adErrObjectOpen, u"Operation is not allowed when the object is open.");
  cursorLocation_ = location;
}

void Recordset::Open(const Text& source, Connection* activeConnection, std::int32_t /*cursorType*/,
                     std::int32_t /*lockType*/, std::int32_t /*options*/) {
  db::fault::checkpoint(db::fault::Op::RecordsetOpen);
  if (rows_) raise(adErrObjectOpen, u"Operation is not allowed when the object is open.");
  if (!activeConnection || activeConnection->State() != adStateOpen)
    raise(adErrInvalidConnection,
          u"The connection cannot be used to perform this operation. It is either closed or "
          u"invalid in this context.");
  // cppcheck-suppress nullPointerRedundantCheck ; raise() does not return, so it is not null here
  attach(activeConnection->run(source));
}

void Recordset::attach(std::shared_ptr<const db::ResultTable> rows) {
  rows_ = std::move(rows);
  position_ = 0;
}

void Recordset::requireOpen() const {
  if (!rows_) raise(adErrObjectClosed, kClosedText);
}

void Recordset::requireCurrent() const {
  requireOpen();
  if (position_ < 0 || position_ >= static_cast<std::int64_t>(rows_->rowCount()))
    raise(adErrNoCurrentRecord, kNoCurrentText);
}

std::int32_t Recordset::RecordCount() const {
  db::fault::checkpoint(db::fault::Op::RecordCount);
  requireOpen();
  return static_cast<std::int32_t>(rows_->rowCount());
}

bool Recordset::isBOF() const {
  requireOpen();
  return position_ < 0 || rows_->rowCount() == 0;
}

bool Recordset::isEOF() const {
  requireOpen();
  return position_ >= static_cast<std::int64_t>(rows_->rowCount());
}

void Recordset::MoveFirst() {
  db::fault::checkpoint(db::fault::Op::Move);
  requireOpen();
  position_ = 0;
}

void Recordset::MoveLast() {
  db::fault::checkpoint(db::fault::Op::Move);
  requireOpen();
  if (rows_->rowCount() == 0) raise(adErrNoCurrentRecord, kNoCurrentText);
  position_ = static_cast<std::int64_t>(rows_->rowCount()) - 1;
}

void Recordset::MoveNext() {
  db::fault::checkpoint(db::fault::Op::Move);
  requireOpen();
  if (isEOF()) raise(adErrNoCurrentRecord, kNoCurrentText);
  ++position_;
}

void Recordset::MovePrevious() {
  db::fault::checkpoint(db::fault::Op::Move);
  requireOpen();
  if (isBOF()) raise(adErrNoCurrentRecord, kNoCurrentText);
  --position_;
}

std::int32_t Recordset::fieldCount() const {
  requireOpen();
  return static_cast<std::int32_t>(rows_->columnCount());
}

const Text& Recordset::fieldName(std::int32_t index) const {
  requireOpen();
  if (index < 0 || static_cast<std::size_t>(index) >= rows_->columnCount())
    raise(adErrItemNotFound, kNotFoundText);
  return rows_->columnName(static_cast<std::size_t>(index));
}

std::int32_t Recordset::fieldIndex(TextView column) const {
  requireOpen();
  auto col = rows_->findColumn(column, nextColumn_);
  if (!col) {
    Text text = kNotFoundText;
    text += u" (";
    text += column;
    text += u")";
    raise(adErrItemNotFound, text);
  }
  nextColumn_ = *col + 1;
  return static_cast<std::int32_t>(*col);
}

Variant Recordset::value(TextView column) const {
  db::fault::checkpoint(db::fault::Op::FieldRead);
  std::int32_t col = fieldIndex(column);
  requireCurrent();
  return rows_->value(static_cast<std::size_t>(position_), static_cast<std::size_t>(col));
}

Variant Recordset::value(std::int32_t index) const {
  db::fault::checkpoint(db::fault::Op::FieldRead);
  fieldName(index);
  requireCurrent();
  return rows_->value(static_cast<std::size_t>(position_), static_cast<std::size_t>(index));
}

VarType Recordset::fieldType(std::int32_t index) const {
  fieldName(index);
  if (position_ >= 0 && position_ < static_cast<std::int64_t>(rows_->rowCount()))
    return rows_->type(static_cast<std::size_t>(position_), static_cast<std::size_t>(index));
  return VarType::Empty;
}

}  // namespace quillmere
