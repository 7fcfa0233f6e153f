// Recordset: walks the rows that a provider fetched for one command.
//
// Position follows ADO: -1 is BOF, the count of visible rows is EOF, an
// empty answer is at both at once. The rows themselves (the answer) are
// immutable and shared with every Clone; Filter and Sort only choose and
// order the visible rows. State is open while an answer is attached. A
// clone holds the answer it was taken from, so that closing or refilling
// the original leaves the clone open on the earlier rows, as the
// platform's clones are: a client keeps a list over the method's next call
// by cloning it.
//
// A bookmark is a Double: the answer's serial number times 2^31 plus the
// row's 1-based place in the answer. It names one row of one answer, so a
// bookmark kept over a refill is recognised as foreign instead of naming
// whatever row now stands at that place.
#include "quillmere/Recordset.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <optional>

#include "db/ConnectionAccess.h"
#include "db/FaultInjection.h"
#include "db/PlatformErrors.h"
#include "db/RecordsetCriteria.h"
#include "db/ResultTable.h"
#include "quillmere/Convert.h"
#include "quillmere/Error.h"

namespace quillmere {

namespace detail {

struct RecordsetAnswer {
  std::shared_ptr<const db::ResultTable> rows;
  // Drawn when the answer's first bookmark is taken (0 until then): most
  // answers, a lookup's, never give one out.
  mutable std::atomic<std::uint32_t> serial{0};
  std::size_t count = 0;  // rows shown: all, or the first MaxRecords
  // Column types taken from the values, for columns the provider could not
  // describe; made on first use.
  mutable std::vector<std::optional<FieldType>> valueTypes;
};

}  // namespace detail

namespace {

[[noreturn]] void raise(std::int32_t number, TextView text) { throw Error(number, kRecordsetSource, Text(text)); }

[[noreturn]] void invalidArgument() { raise(adErrInvalidArgument, db::text::kInvalidArgument); }
[[noreturn]] void noCurrentRecord() { raise(adErrNoCurrentRecord, db::text::kNoCurrentRecord); }

constexpr double kBookmarkSpan = 2147483648.0;  // 2^31 rows to an answer
constexpr std::uint32_t kSerialMask = (1u << 21) - 1;  // keeps a bookmark exact in a Double

std::uint32_t nextSerial() {
  static std::atomic<std::uint32_t> serial{0};
  return (serial.fetch_add(1, std::memory_order_relaxed) & kSerialMask) + 1;
}

constexpr std::int32_t kSupported = adHoldRecords | adMovePrevious | adBookmark | adApproxPosition | adFind;

FieldType fieldTypeOf(const db::ColumnType& c) {
  FieldType f{c.type, c.definedSize, c.precision, c.scale, 0};
  switch (c.type) {
    case 200: case 202: case 204: break;  // as long as each value
    case 201: case 203: case 205: f.attributes |= adFldLong; break;
    default: f.attributes |= adFldFixed; break;
  }
  if (c.nullable) f.attributes |= adFldIsNullable | adFldMayBeNull;
  return f;
}

}  // namespace

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

std::int32_t Recordset::State() const noexcept {
  return answer_ ? adStateOpen : adStateClosed;
}

void Recordset::Close() {
  db::fault::checkpoint(db::fault::Op::RecordsetClose);
  requireOpen();
  // The rows stay with any clone still holding them.
  answer_.reset();
  position_ = 0;
  // Written for the rows just closed; a refill starts without them.
  filter_ = Variant(std::int32_t{adFilterNone});
  criteria_.reset();
  sort_.clear();
  view_.clear();
  viewAll_ = true;
}

void Recordset::setCursorLocation(std::int32_t location) {
  if (State() == adStateOpen) raise(adErrObjectOpen, db::text::kObjectOpen);
  cursorLocation_ = location;
}

void Recordset::setCursorType(std::int32_t /*cursorType*/) {
  if (State() == adStateOpen) raise(adErrObjectOpen, db::text::kObjectOpen);
}

void Recordset::setLockType(std::int32_t lockType) {
  if (State() == adStateOpen) raise(adErrObjectOpen, db::text::kObjectOpen);
  if (lockType != adLockReadOnly && lockType != adLockUnspecified) refuseChange();
}

void Recordset::setSource(const Text& source) {
  if (State() == adStateOpen) raise(adErrObjectOpen, db::text::kObjectOpen);
  source_ = source;
}

void Recordset::setMaxRecords(std::int32_t maxRecords) {
  if (State() == adStateOpen) raise(adErrObjectOpen, db::text::kObjectOpen);
  if (maxRecords < 0) invalidArgument();
  maxRecords_ = maxRecords;
}

void Recordset::Open(const Text& source, Connection* activeConnection, std::int32_t /*cursorType*/,
                     std::int32_t /*lockType*/, std::int32_t /*options*/) {
  db::fault::checkpoint(db::fault::Op::RecordsetOpen);
  if (State() == adStateOpen) raise(adErrObjectOpen, db::text::kObjectOpen);
  if (!activeConnection || activeConnection->State() != adStateOpen)
    raise(adErrInvalidConnection, db::text::kInvalidConnection);
  // cppcheck-suppress nullPointerRedundantCheck ; raise() does not return, so it is not null here
  db::attach(*this, db::run(*activeConnection, source));
  source_ = source;
}

void detail::ConnectionAccess::attach(Recordset& recordset, std::shared_ptr<const db::ResultTable> rows) {
  Recordset& rs = recordset;
  rs.answer_.reset();
  if (rows) {
    const std::size_t all = rows->rowCount();
    const std::size_t shown = rs.maxRecords_ > 0 ? std::min(all, static_cast<std::size_t>(rs.maxRecords_)) : all;
    auto answer = std::make_shared<detail::RecordsetAnswer>();
    answer->rows = std::move(rows);
    answer->count = shown;
    rs.answer_ = std::move(answer);
  }
  rs.position_ = 0;
  rs.view_.clear();
  rs.viewAll_ = true;
}

void Recordset::requireOpen() const {
  if (State() != adStateOpen) raise(adErrObjectClosed, db::text::kObjectClosed);
}

void Recordset::requireCurrent() const {
  requireOpen();
  if (!onRecord()) noCurrentRecord();
}

std::int64_t Recordset::count() const {
  return viewAll_ ? static_cast<std::int64_t>(answer_->count) : static_cast<std::int64_t>(view_.size());
}

bool Recordset::onRecord() const { return position_ >= 0 && position_ < count(); }

std::size_t Recordset::rowAt(std::int64_t position) const {
  return viewAll_ ? static_cast<std::size_t>(position) : view_[static_cast<std::size_t>(position)];
}

std::int64_t Recordset::positionOfRow(std::size_t row) const {
  if (viewAll_) return row < answer_->count ? static_cast<std::int64_t>(row) : -1;
  auto it = std::find(view_.begin(), view_.end(), static_cast<std::uint32_t>(row));
  return it == view_.end() ? -1 : static_cast<std::int64_t>(it - view_.begin());
}

std::int64_t Recordset::positionOfBookmark(const Variant& bookmark) const {
  requireOpen();
  if (!bookmark.isNumeric() || bookmark.type() == VarType::Bool) invalidArgument();
  const double b = toDouble(bookmark);
  const double serial = std::floor(b / kBookmarkSpan);
  const double place = b - serial * kBookmarkSpan;
  if (serial != static_cast<double>(answer_->serial.load(std::memory_order_relaxed)) || place < 1 ||
      place != std::floor(place) || place > static_cast<double>(answer_->count))
    invalidArgument();
  const std::int64_t position = positionOfRow(static_cast<std::size_t>(place) - 1);
  if (position < 0) invalidArgument();
  return position;
}

// The row a Move, Find or GetRows starts from: the current one when start
// is missing or adBookmarkCurrent.
std::int64_t Recordset::startPosition(const Variant& start) const {
  requireOpen();
  if (start.isMissing() || start.isEmpty()) return position_;
  if (start.isNumeric() && start.type() != VarType::Bool) {
    const double s = toDouble(start);
    if (s == adBookmarkCurrent) return position_;
    if (s == adBookmarkFirst || s == adBookmarkLast) {
      if (count() == 0) noCurrentRecord();
      return s == adBookmarkFirst ? 0 : count() - 1;
    }
  }
  return positionOfBookmark(start);
}

std::int32_t Recordset::RecordCount() const {
  db::fault::checkpoint(db::fault::Op::RecordCount);
  requireOpen();
  return static_cast<std::int32_t>(count());
}

bool Recordset::isBOF() const {
  requireOpen();
  return position_ < 0 || count() == 0;
}

bool Recordset::isEOF() const {
  requireOpen();
  return position_ >= count();
}

void Recordset::MoveFirst() {
  db::fault::checkpoint(db::fault::Op::Move);
  requireOpen();
  if (count() == 0) noCurrentRecord();
  position_ = 0;
}

void Recordset::MoveLast() {
  db::fault::checkpoint(db::fault::Op::Move);
  requireOpen();
  if (count() == 0) noCurrentRecord();
  position_ = count() - 1;
}

void Recordset::MoveNext() {
  db::fault::checkpoint(db::fault::Op::Move);
  requireOpen();
  if (isEOF()) noCurrentRecord();
  ++position_;
}

void Recordset::MovePrevious() {
  db::fault::checkpoint(db::fault::Op::Move);
  requireOpen();
  if (isBOF()) noCurrentRecord();
  --position_;
}

void Recordset::Move(std::int32_t numRecords, const Variant& start) {
  db::fault::checkpoint(db::fault::Op::Move);
  const std::int64_t from = startPosition(start);
  const std::int64_t n = count();
  if ((numRecords > 0 && from >= n) || (numRecords < 0 && from < 0) || (numRecords != 0 && n == 0))
    noCurrentRecord();
  position_ = std::clamp<std::int64_t>(from + numRecords, -1, n);
}

std::int32_t Recordset::AbsolutePosition() const {
  requireOpen();
  if (position_ >= count()) return adPosEOF;
  if (position_ < 0) return adPosBOF;
  return static_cast<std::int32_t>(position_ + 1);
}

void Recordset::setAbsolutePosition(std::int32_t position) {
  requireOpen();
  if (position < 1 || position > count()) invalidArgument();
  position_ = position - 1;
}

Variant Recordset::Bookmark() const {
  requireCurrent();
  std::uint32_t serial = answer_->serial.load(std::memory_order_relaxed);
  if (serial == 0) {
    // A clone on another thread may draw at the same time: one serial wins.
    const std::uint32_t drawn = nextSerial();
    serial = answer_->serial.compare_exchange_strong(serial, drawn, std::memory_order_relaxed) ? drawn : serial;
  }
  return Variant(static_cast<double>(serial) * kBookmarkSpan + static_cast<double>(rowAt(position_) + 1));
}

void Recordset::setBookmark(const Variant& bookmark) { position_ = positionOfBookmark(bookmark); }

std::int32_t Recordset::CompareBookmarks(const Variant& bookmark1, const Variant& bookmark2) const {
  const std::int64_t a = positionOfBookmark(bookmark1), b = positionOfBookmark(bookmark2);
  return a < b ? adCompareLessThan : (a == b ? adCompareEqual : adCompareGreaterThan);
}

Variant Recordset::Filter() const { return filter_; }

void Recordset::setFilter(const Variant& criteria) {
  requireOpen();
  if (criteria.type() == VarType::Text && !criteria.text().empty()) {
    criteria_ = detail::parseCriteria(criteria.text(), (*answer_->rows));
    filter_ = criteria;
  } else if (criteria.type() == VarType::Text || (criteria.isNumeric() && toInt32(criteria) == adFilterNone) ||
             (criteria.isNumeric() && toInt32(criteria) == adFilterFetchedRecords)) {
    // Every row of a static answer has been fetched.
    criteria_.reset();
    filter_ = Variant(std::int32_t{criteria.type() == VarType::Text ? adFilterNone : toInt32(criteria)});
  } else {
    // Pending, affected and conflicting records belong to batch updates,
    // which a read-only result set has none of.
    invalidArgument();
  }
  rebuildView();
}

void Recordset::setSort(const Text& sort) {
  requireOpen();
  detail::parseSort(sort, (*answer_->rows));  // refuses a bad sort before anything changes
  sort_ = sort;
  rebuildView();
}

void Recordset::rebuildView() {
  const std::vector<detail::SortKey> keys = detail::parseSort(sort_, (*answer_->rows));
  view_.clear();
  viewAll_ = !criteria_ && keys.empty();
  if (!viewAll_) {
    const db::ResultTable& rows = *answer_->rows;
    for (std::size_t r = 0; r < answer_->count; ++r)
      if (!criteria_ || criteria_->matches(rows, r)) view_.push_back(static_cast<std::uint32_t>(r));
    if (!keys.empty())
      std::stable_sort(view_.begin(), view_.end(), [&](std::uint32_t a, std::uint32_t b) {
        for (const detail::SortKey& k : keys) {
          const int order = detail::compareForSort(rows, a, b, k.column);
          if (order != 0) return k.descending ? order > 0 : order < 0;
        }
        return false;
      });
  }
  position_ = 0;
}

void Recordset::Find(const Text& criteria, std::int32_t skipRecords, std::int32_t searchDirection,
                     const Variant& start) {
  requireOpen();
  if (searchDirection != adSearchForward && searchDirection != adSearchBackward) invalidArgument();
  auto test = detail::parseCriteria(criteria, (*answer_->rows));
  if (!test->isSingleClause()) invalidArgument();
  std::int64_t at = startPosition(start);
  const std::int64_t n = count();
  if (at < 0 || at >= n) noCurrentRecord();
  for (at += static_cast<std::int64_t>(skipRecords) * searchDirection; at >= 0 && at < n; at += searchDirection) {
    if (test->matches((*answer_->rows), rowAt(at))) {
      position_ = at;
      return;
    }
  }
  position_ = searchDirection == adSearchForward ? n : -1;
}

RowBlock Recordset::GetRows(std::int32_t rows, const Variant& start, const Variant& fields) {
  const std::int64_t from = startPosition(start);
  const std::int64_t n = count();
  if (from < 0 || from >= n) noCurrentRecord();
  if (rows < adGetRowsRest) invalidArgument();
  std::vector<std::size_t> columns;
  if (fields.isMissing() || fields.isEmpty()) {
    columns.resize((*answer_->rows).columnCount());
    std::iota(columns.begin(), columns.end(), std::size_t{0});
  } else if (fields.type() == VarType::Text) {
    columns.push_back(static_cast<std::size_t>(fieldIndex(fields.text())));
  } else if (fields.isNumeric()) {
    const std::int32_t index = toInt32(fields);
    fieldName(index);
    columns.push_back(static_cast<std::size_t>(index));
  } else {
    invalidArgument();
  }
  const std::int64_t take = rows == adGetRowsRest ? n - from : std::min<std::int64_t>(rows, n - from);
  RowBlock block;
  block.fields = static_cast<std::int32_t>(columns.size());
  block.rows = static_cast<std::int32_t>(take);
  block.values.reserve(static_cast<std::size_t>(take) * columns.size());
  for (std::int64_t p = from; p < from + take; ++p)
    for (std::size_t c : columns) block.values.push_back((*answer_->rows).value(rowAt(p), c));
  position_ = from + take;
  return block;
}

Text Recordset::GetString(std::int32_t stringFormat, std::int32_t numRows, const Text& columnDelimiter,
                          const Text& rowDelimiter, const Text& nullExpr) {
  requireOpen();
  if (stringFormat != adClipString || numRows < -1) invalidArgument();
  const std::int64_t n = count();
  if (position_ < 0 || position_ >= n) noCurrentRecord();
  const std::int64_t end = numRows == -1 ? n : std::min<std::int64_t>(n, position_ + numRows);
  const db::ResultTable& rows = *answer_->rows;
  Text out;
  for (; position_ < end; ++position_) {
    const std::size_t r = rowAt(position_);
    for (std::size_t c = 0; c < rows.columnCount(); ++c) {
      if (c > 0) out += columnDelimiter;
      const Variant v = rows.value(r, c);
      out += v.isNull() ? nullExpr : toTextOrEmpty(v);
    }
    out += rowDelimiter;
  }
  return out;
}

void Recordset::setPageSize(std::int32_t size) {
  if (size < 1) invalidArgument();
  pageSize_ = size;
}

std::int32_t Recordset::PageCount() const {
  requireOpen();
  return static_cast<std::int32_t>((count() + pageSize_ - 1) / pageSize_);
}

std::int32_t Recordset::AbsolutePage() const {
  requireOpen();
  if (position_ >= count()) return adPosEOF;
  if (position_ < 0) return adPosBOF;
  return static_cast<std::int32_t>(position_ / pageSize_ + 1);
}

void Recordset::setAbsolutePage(std::int32_t page) {
  if (page < 1 || page > PageCount()) invalidArgument();
  position_ = static_cast<std::int64_t>(page - 1) * pageSize_;
}

std::int32_t Recordset::EditMode() const {
  requireCurrent();
  return adEditNone;
}

std::int32_t Recordset::Status() const {
  requireCurrent();
  return adRecUnmodified;
}

bool Recordset::Supports(std::int32_t cursorOptions) const {
  return (cursorOptions & ~kSupported) == 0;
}

RefPtr<Recordset> Recordset::Clone(std::int32_t lockType) const {
  requireOpen();
  if (lockType != adLockUnspecified && lockType != adLockReadOnly) invalidArgument();
  auto copy = makeRef<Recordset>();
  copy->answer_ = answer_;
  copy->source_ = source_;
  copy->cursorLocation_ = cursorLocation_;
  copy->pageSize_ = pageSize_;
  copy->maxRecords_ = maxRecords_;
  return copy;
}

void Recordset::Requery(std::int32_t /*options*/) {
  // The answer is kept without the connection it came over; running the
  // command text again could reach another database or another state.
  raise(adErrFeatureNotAvailable, db::text::kNotCapable);
}

void Recordset::refuseChange() { raise(adErrFeatureNotAvailable, db::text::kNotUpdatable); }

std::int32_t Recordset::fieldCount() const {
  requireOpen();
  return static_cast<std::int32_t>((*answer_->rows).columnCount());
}

const Text& Recordset::fieldName(std::int32_t index) const {
  requireOpen();
  if (index < 0 || static_cast<std::size_t>(index) >= (*answer_->rows).columnCount()) raise(adErrItemNotFound, db::text::kItemNotFound);
  return (*answer_->rows).columnName(static_cast<std::size_t>(index));
}

std::int32_t Recordset::fieldIndex(TextView column) const {
  requireOpen();
  auto col = (*answer_->rows).findColumn(column, nextColumn_);
  if (!col) raise(adErrItemNotFound, db::text::itemNotFound(column));
  nextColumn_ = *col + 1;
  return static_cast<std::int32_t>(*col);
}

// fieldIndex has seen the answer open, so only the current record is left
// to check.
Variant Recordset::value(TextView column) const {
  db::fault::checkpoint(db::fault::Op::FieldRead);
  const std::int32_t col = fieldIndex(column);
  if (!onRecord()) noCurrentRecord();
  return answer_->rows->value(rowAt(position_), static_cast<std::size_t>(col));
}

Variant Recordset::value(std::int32_t index) const {
  db::fault::checkpoint(db::fault::Op::FieldRead);
  fieldName(index);
  requireCurrent();
  return (*answer_->rows).value(rowAt(position_), static_cast<std::size_t>(index));
}

VarType Recordset::fieldType(std::int32_t index) const {
  fieldName(index);
  if (onRecord()) return (*answer_->rows).type(rowAt(position_), static_cast<std::size_t>(index));
  return VarType::Empty;
}

FieldType Recordset::columnType(std::int32_t index) const {
  fieldName(index);
  const auto col = static_cast<std::size_t>(index);
  const db::ColumnType described = (*answer_->rows).columnType(col);
  if (described.type != 0) return fieldTypeOf(described);
  auto& cache = answer_->valueTypes;
  if (cache.size() != (*answer_->rows).columnCount()) cache.assign((*answer_->rows).columnCount(), std::nullopt);
  if (!cache[col]) {
    // Over every row of the answer, not the visible ones: the type must not
    // change with the Filter.
    VarType seen = VarType::Null;
    for (std::size_t r = 0; r < (*answer_->rows).rowCount() && seen == VarType::Null; ++r) seen = (*answer_->rows).type(r, col);
    cache[col] = fieldTypeOf(db::ColumnType::fromValue(seen));
  }
  return *cache[col];
}

std::int32_t Recordset::actualSize(std::int32_t index) const {
  const FieldType type = columnType(index);
  requireCurrent();
  const std::size_t r = rowAt(position_), col = static_cast<std::size_t>(index);
  switch ((*answer_->rows).type(r, col)) {
    case VarType::Null:
    case VarType::Empty: return 0;
    case VarType::Text: {
      const auto units = static_cast<std::int64_t>((*answer_->rows).value(r, col).text().size());
      // One byte a character in the narrow text types, two in the rest.
      const bool narrow = type.type == 129 || type.type == 200 || type.type == 201;
      return static_cast<std::int32_t>(std::min<std::int64_t>(narrow ? units : units * 2, 0x7FFFFFFF));
    }
    default: return type.definedSize;
  }
}

}  // namespace quillmere
