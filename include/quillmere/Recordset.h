// SPDX-License-Identifier: MIT
//
// Recordset: a client-side result set, as ADO's Recordset offers it.
//
// The component opens it on the shared connection, reads the first row of a
// lookup, and hands list results to the client, who walks them with BOF,
// EOF and the Move methods and reads fields by name or index. All rows of
// the answer are held client-side. Reopening the same object replaces its
// rows, so every reference to it sees the new content.
//
// Errors use ADO's numbers: 3021 no current record, 3265 no such field,
// 3704 object closed, 3705 object open, 3709 connection closed or invalid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "quillmere/Connection.h"
#include "quillmere/Object.h"
#include "quillmere/Text.h"
#include "quillmere/Variant.h"
#include "quillmere/Export.h"

namespace quillmere {

inline constexpr std::int32_t adUseServer = 2;
inline constexpr std::int32_t adUseClient = 3;
inline constexpr std::int32_t adOpenDynamic = 2;
inline constexpr std::int32_t adLockReadOnly = 1;
inline constexpr std::int32_t adLockOptimistic = 3;

inline constexpr std::int32_t adErrNoCurrentRecord = 3021;
inline constexpr std::int32_t adErrItemNotFound = 3265;
inline constexpr std::int32_t adErrObjectClosed = 3704;
inline constexpr std::int32_t adErrObjectOpen = 3705;
inline constexpr std::int32_t adErrInvalidConnection = 3709;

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

  std::int32_t RecordCount() const;  // 3704 when closed
  // ADO's BOF and EOF (EOF is a macro of the C library).
  bool isBOF() const;
  bool isEOF() const;
  void MoveFirst();
  void MoveNext();  // 3021 at EOF
  void MovePrevious();  // 3021 at BOF
  void MoveLast();

  std::int32_t fieldCount() const;
  const Text& fieldName(std::int32_t index) const;  // 3265 out of range
  // Values of the current row; 3265 names the missing column; 3021 when
  // there is no current record.
  Variant value(TextView column) const;
  Variant value(std::int32_t index) const;
  std::int32_t fieldIndex(TextView column) const;  // 3265 when missing
  VarType fieldType(std::int32_t index) const;

  const automation::ClassInfo* classInfo() const noexcept override;

  // Internal: used by Connection::Execute.
  void attach(std::shared_ptr<const db::ResultTable> rows);

 private:
  void requireOpen() const;
  void requireCurrent() const;

  std::shared_ptr<const db::ResultTable> rows_;
  std::int32_t cursorLocation_ = adUseServer;
  std::int64_t position_ = 0;  // 0-based row; -1 is BOF, rowCount is EOF
  // Where the next field read by name is looked for first: readers mostly
  // go through the columns in order.
  mutable std::size_t nextColumn_ = 0;
};

}  // namespace quillmere
