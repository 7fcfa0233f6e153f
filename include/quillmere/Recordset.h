// SPDX-License-Identifier: MIT
//
// Recordset: a static, read-only, client-side result set, as ADO's Recordset
// offers it.
//
// The component opens it on the shared connection, reads the first row of a
// lookup, and hands list results to the client, who walks them with the
// platform's own operations: BOF, EOF and the Move methods, positions and
// bookmarks, paging, Filter, Sort and Find, rows as arrays or text, fields
// by name or index with their column types. All rows of the answer are held
// client-side and never change; members that would change them refuse.
//
// Reopening the same object replaces its rows, so every reference to it
// sees the new content. A refill (Close, then Open) also clears the Filter
// and the Sort, which were written for the earlier answer, and a bookmark
// of the earlier answer is refused with 3001 rather than naming whatever
// row now stands at its place. A Clone is another object: it keeps the rows
// it was taken from, open, until it is closed itself, whatever becomes of
// the original.
//
// Errors use ADO's numbers under ADO's source ("ADODB.Recordset"): 3001
// arguments of the wrong type or out of range, 3021 no current record, 3251
// not supported, 3265 no such field, 3704 object closed, 3705 object open,
// 3709 connection closed or invalid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "quillmere/Connection.h"
#include "quillmere/Object.h"
#include "quillmere/Text.h"
#include "quillmere/Variant.h"
#include "quillmere/Export.h"

namespace quillmere {

inline constexpr std::int32_t adUseServer = 2;
inline constexpr std::int32_t adUseClient = 3;
inline constexpr std::int32_t adOpenDynamic = 2;
inline constexpr std::int32_t adOpenStatic = 3;
inline constexpr std::int32_t adLockUnspecified = -1;
inline constexpr std::int32_t adLockReadOnly = 1;
inline constexpr std::int32_t adLockOptimistic = 3;

// PositionEnum, BookmarkEnum, SearchDirectionEnum, FilterGroupEnum,
// StringFormatEnum, GetRowsOptionEnum, EditModeEnum, RecordStatusEnum
inline constexpr std::int32_t adPosUnknown = -1;
inline constexpr std::int32_t adPosBOF = -2;
inline constexpr std::int32_t adPosEOF = -3;
inline constexpr std::int32_t adBookmarkCurrent = 0;
inline constexpr std::int32_t adBookmarkFirst = 1;
inline constexpr std::int32_t adBookmarkLast = 2;
inline constexpr std::int32_t adSearchForward = 1;
inline constexpr std::int32_t adSearchBackward = -1;
inline constexpr std::int32_t adFilterNone = 0;
inline constexpr std::int32_t adFilterFetchedRecords = 3;
inline constexpr std::int32_t adClipString = 2;
inline constexpr std::int32_t adGetRowsRest = -1;
inline constexpr std::int32_t adEditNone = 0;
inline constexpr std::int32_t adRecUnmodified = 8;
// CompareEnum
inline constexpr std::int32_t adCompareLessThan = 0;
inline constexpr std::int32_t adCompareEqual = 1;
inline constexpr std::int32_t adCompareGreaterThan = 2;
// CursorOptionEnum: what Supports answers true for.
inline constexpr std::int32_t adHoldRecords = 0x100;
inline constexpr std::int32_t adMovePrevious = 0x200;
inline constexpr std::int32_t adBookmark = 0x2000;
inline constexpr std::int32_t adApproxPosition = 0x4000;
inline constexpr std::int32_t adFind = 0x80000;
// FieldAttributeEnum
inline constexpr std::int32_t adFldFixed = 0x10;
inline constexpr std::int32_t adFldIsNullable = 0x20;
inline constexpr std::int32_t adFldMayBeNull = 0x40;
inline constexpr std::int32_t adFldLong = 0x80;

inline constexpr std::int32_t adErrInvalidArgument = 3001;
inline constexpr std::int32_t adErrNoCurrentRecord = 3021;
inline constexpr std::int32_t adErrFeatureNotAvailable = 3251;
inline constexpr std::int32_t adErrItemNotFound = 3265;
inline constexpr std::int32_t adErrObjectClosed = 3704;
inline constexpr std::int32_t adErrObjectOpen = 3705;
inline constexpr std::int32_t adErrInvalidConnection = 3709;

inline constexpr char16_t kRecordsetSource[] = u"ADODB.Recordset";

// A column's data type as a Field reports it (ADO's DataTypeEnum and the
// rest of the Field's metadata).
struct FieldType {
  std::int32_t type = 0;
  std::int32_t definedSize = -1;
  std::uint8_t precision = 255;
  std::uint8_t numericScale = 255;
  std::int32_t attributes = 0;
};

// The answer of GetRows: `fields` values for each of `rows` rows, the
// values of one row together (value(f, r) is field f of row r, as the
// client's array(f, r)).
struct RowBlock {
  std::int32_t fields = 0;
  std::int32_t rows = 0;
  std::vector<Variant> values;
  const Variant& value(std::int32_t field, std::int32_t row) const {
    return values[static_cast<std::size_t>(row) * static_cast<std::size_t>(fields) +
                  static_cast<std::size_t>(field)];
  }
};

namespace detail {
struct RecordsetAnswer;
struct RecordsetCriteria;
struct ConnectionAccess;
}  // namespace detail

class QUILLMERE_API Recordset : public Object {
 public:
  Recordset();
  ~Recordset() override;

  std::int32_t State() const noexcept;
  void Close();  // 3704 when closed

  std::int32_t CursorLocation() const noexcept { return cursorLocation_; }
  void setCursorLocation(std::int32_t location);  // 3705 while open

  // Runs source over the connection and holds all rows of its answer,
  // positioned on the first row (or at BOF and EOF when there is none). A
  // command that returns no rows at all leaves the object closed, as ADO
  // does. 3709 when the connection is missing or closed; 3705 when open.
  void Open(const Text& source, Connection* activeConnection, std::int32_t cursorType = -1,
            std::int32_t lockType = -1, std::int32_t options = -1);

  // Counts and moves follow the Filter. 3704 when closed.
  std::int32_t RecordCount() const;
  // ADO's BOF and EOF (EOF is a macro of the C library).
  bool isBOF() const;
  bool isEOF() const;
  void MoveFirst();  // 3021 when there is no row
  void MoveNext();  // 3021 at EOF
  void MovePrevious();  // 3021 at BOF
  void MoveLast();  // 3021 when there is no row
  // From the current row, or from start: adBookmarkFirst, adBookmarkLast
  // or a bookmark. Past either end stops at BOF or EOF; moving on from
  // there is 3021.
  void Move(std::int32_t numRecords, const Variant& start = Variant::missing());

  // 1-based among the visible rows; adPosBOF, adPosEOF. Let: 3001 outside
  // 1..RecordCount.
  std::int32_t AbsolutePosition() const;
  void setAbsolutePosition(std::int32_t position);
  // A bookmark names a row of this answer whatever the Filter and Sort;
  // 3021 without a current row; let: 3001 for a bookmark of another
  // answer or of a row the Filter hides.
  Variant Bookmark() const;
  void setBookmark(const Variant& bookmark);
  std::int32_t CompareBookmarks(const Variant& bookmark1, const Variant& bookmark2) const;

  // 0 (adFilterNone) or the criteria text: "Col op value" clauses joined by
  // AND and OR, with parentheses; op is =, <>, <, >, <=, >= or LIKE (with
  // * or % as the wildcard); values are 'quoted texts', #dates#, numbers or
  // Null. Texts compare ignoring letter case. Setting it moves to the first
  // visible row. 3001 for criteria it cannot read, 3265 for a missing column.
  Variant Filter() const;
  void setFilter(const Variant& criteria);
  // "Col [ASC|DESC], ..."; empty for the answer's own order. Nulls sort
  // first. Setting it moves to the first visible row.
  const Text& Sort() const noexcept { return sort_; }
  void setSort(const Text& sort);
  // One clause, as in Filter. Found: the current row; else EOF (forward)
  // or BOF (backward). 3021 without a current row and no start.
  void Find(const Text& criteria, std::int32_t skipRecords = 0, std::int32_t searchDirection = adSearchForward,
            const Variant& start = Variant::missing());

  // From the current row (or start) up to rows rows (adGetRowsRest: all),
  // all fields or one (by name or position); moves past the rows read.
  // 3021 at EOF.
  RowBlock GetRows(std::int32_t rows = adGetRowsRest, const Variant& start = Variant::missing(),
                   const Variant& fields = Variant::missing());
  // Each value as text (nulls as nullExpr), columns and rows each ended by
  // their delimiter but the last column of a row; moves past the rows
  // read. 3021 at EOF; 3001 for a format other than adClipString.
  Text GetString(std::int32_t stringFormat = adClipString, std::int32_t numRows = -1,
                 const Text& columnDelimiter = u"\t", const Text& rowDelimiter = u"\r",
                 const Text& nullExpr = u"");

  std::int32_t PageSize() const noexcept { return pageSize_; }
  void setPageSize(std::int32_t size);  // 3001 when not positive
  std::int32_t PageCount() const;
  std::int32_t AbsolutePage() const;  // adPosBOF, adPosEOF at the ends
  void setAbsolutePage(std::int32_t page);  // 3001 outside 1..PageCount

  // A client-side cursor is static whatever is asked for. 3705 while open.
  std::int32_t CursorType() const noexcept { return adOpenStatic; }
  void setCursorType(std::int32_t cursorType);
  // Read-only: 3251 for any other; 3705 while open.
  std::int32_t LockType() const noexcept { return adLockReadOnly; }
  void setLockType(std::int32_t lockType);
  std::int32_t MaxRecords() const noexcept { return maxRecords_; }
  void setMaxRecords(std::int32_t maxRecords);  // 3705 while open; 3001 negative
  // The command text of the rows held; 3705 while open.
  const Text& Source() const noexcept { return source_; }
  void setSource(const Text& source);
  std::int32_t EditMode() const;  // adEditNone; 3021 without a current row
  std::int32_t Status() const;  // adRecUnmodified; 3021 without a current row
  bool Supports(std::int32_t cursorOptions) const;
  // An independent position over the same rows, on its first row, with no
  // Filter or Sort. lockType: adLockUnspecified or adLockReadOnly, else 3001.
  RefPtr<Recordset> Clone(std::int32_t lockType = adLockUnspecified) const;
  // The rows are not kept with the command that made them: 3251.
  [[noreturn]] void Requery(std::int32_t options = -1);
  // What every member that would change the rows answers: 3251.
  [[noreturn]] static void refuseChange();

  std::int32_t fieldCount() const;
  const Text& fieldName(std::int32_t index) const;  // 3265 out of range
  // Values of the current row; 3265 names the missing column; 3021 when
  // there is no current record.
  Variant value(TextView column) const;
  Variant value(std::int32_t index) const;
  std::int32_t fieldIndex(TextView column) const;  // 3265 when missing
  // The current value's type; Empty without a current row.
  VarType fieldType(std::int32_t index) const;
  // The column's type, the same for every row: from the provider's column
  // description, or for a column it could not describe from its values.
  FieldType columnType(std::int32_t index) const;
  // The current value's length in bytes (0 for null); 3021 without a row.
  std::int32_t actualSize(std::int32_t index) const;

  const automation::ClassInfo* classInfo() const noexcept override;

 private:
  friend struct detail::ConnectionAccess;
  void requireOpen() const;
  void requireCurrent() const;
  std::int64_t count() const;  // of visible rows
  bool onRecord() const;  // the position names a visible row
  std::size_t rowAt(std::int64_t position) const;  // the answer's row at a visible position
  std::int64_t positionOfRow(std::size_t row) const;  // -1 when hidden
  std::int64_t positionOfBookmark(const Variant& bookmark) const;  // 3001 when not one of ours
  std::int64_t startPosition(const Variant& start) const;
  void rebuildView();

  std::shared_ptr<detail::RecordsetAnswer> answer_;
  // The visible rows in order, as rows of the answer; unused (empty) while
  // neither Filter nor Sort is set and every row shows.
  std::vector<std::uint32_t> view_;
  bool viewAll_ = true;
  Variant filter_ = Variant(std::int32_t{adFilterNone});
  std::shared_ptr<const detail::RecordsetCriteria> criteria_;
  Text sort_;
  Text source_;
  std::int32_t cursorLocation_ = adUseServer;
  std::int32_t pageSize_ = 10;
  std::int32_t maxRecords_ = 0;
  std::int64_t position_ = 0;  // among the visible rows; -1 is BOF, count() is EOF
  // Where the next field read by name is looked for first: readers mostly
  // go through the columns in order.
  mutable std::size_t nextColumn_ = 0;
};

}  // namespace quillmere
