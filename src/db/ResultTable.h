// ResultTable: the rows of one answer, held client-side.
//
// A provider fetches every row of the first result that has columns into one
// ResultTable; a Recordset then walks it. The table is immutable once built
// and shared by reference, so reopening a Recordset swaps one pointer and
// every reference to that Recordset sees the new rows.
//
// Storage is compact because list results may hold a hundred thousand rows:
// one type byte and one 8-byte payload per cell, texts in a chunked arena of
// UTF-16 units (no heap block per value, no copy when the arena or the cells
// grow). Variants are made only when a cell is read.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "quillmere/Text.h"
#include "quillmere/Variant.h"

namespace quillmere::db {

// Exactly the same units: a length check and one memcmp, where the
// string's own comparison goes unit by unit.
inline bool sameUnits(TextView a, TextView b) noexcept {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}

// What a provider knows of a column's data type, as ADO's Field reports it:
// the DataTypeEnum, the defined size (characters for texts, bytes for fixed
// types, -1 when the type has no maximum), precision and scale (255 where
// they do not apply) and whether the column may hold nulls. A column whose
// type the provider cannot name (an SQLite expression without a declared
// type) has type 0 and takes its type from its values.
struct ColumnType {
  std::int32_t type = 0;
  std::int32_t definedSize = -1;
  std::uint8_t precision = 255;
  std::uint8_t scale = 255;
  bool nullable = true;

  // From SQLite's declared type ("NVARCHAR(40)", "INTEGER", "DECIMAL(10,2)"),
  // by the declared type's own name first and by SQLite's affinity rules
  // for the rest; empty gives type 0.
  static ColumnType fromDeclared(TextView declared);
  // From ODBC's SQLDescribeCol: the SQL type, column size, decimal digits
  // and nullability (SQL_NO_NULLS 0, SQL_NULLABLE 1, SQL_NULLABLE_UNKNOWN 2).
  static ColumnType fromSql(std::int16_t sqlType, std::uint64_t columnSize, std::int16_t decimalDigits,
                            std::int16_t nullable);
  // For a column of type 0: the type its values have (the first value that
  // is not null decides; a column of nulls only is a text).
  static ColumnType fromValue(VarType valueType);
};

// The column names of an answer, shared by every answer of one prepared
// statement. `distinct` says no two names are equal ignoring case, so a
// name found at an expected position is the one a search from the start
// would find. `types` is empty when the provider gave none, else one per
// column.
struct ColumnNames {
  explicit ColumnNames(std::vector<Text> names, std::vector<ColumnType> types = {});
  std::vector<Text> names;
  std::vector<ColumnType> types;
  bool distinct;
};
using ColumnNamesPtr = std::shared_ptr<const ColumnNames>;

class ResultTable {
 public:
  explicit ResultTable(std::vector<Text> columnNames, std::vector<ColumnType> columnTypes = {});
  explicit ResultTable(ColumnNamesPtr columnNames);
  ~ResultTable();
  ResultTable(const ResultTable&) = delete;
  ResultTable& operator=(const ResultTable&) = delete;

  std::size_t columnCount() const noexcept { return columns_; }
  std::size_t rowCount() const noexcept { return rows_; }
  const Text& columnName(std::size_t col) const { return names_->names.at(col); }
  // Shared by every answer of one prepared statement (see ColumnNames).
  const ColumnNamesPtr& columnNames() const noexcept { return names_; }
  // The column's type as the provider described it; type 0 when it did not.
  ColumnType columnType(std::size_t col) const noexcept {
    return col < names_->types.size() ? names_->types[col] : ColumnType{};
  }
  // Case-insensitive, as ADO's Fields collection looks names up: the first
  // column of that name. `expected` is where the caller guesses it is
  // (readers mostly go through the columns in order); a wrong guess only
  // costs the search.
  std::optional<std::size_t> findColumn(TextView name, std::size_t expected = 0) const noexcept {
    // The guess spelled exactly, inline: a client walking a list reads
    // every field of every row by name, and this is nearly every read.
    const std::vector<Text>& names = names_->names;
    if (names_->distinct && expected < names.size() && sameUnits(names[expected], name)) return expected;
    return searchColumn(name, expected);
  }

  Variant value(std::size_t row, std::size_t col) const;
  VarType type(std::size_t row, std::size_t col) const;
  // The text of a text cell without making a Variant; empty for others.
  TextView textView(std::size_t row, std::size_t col) const;
  // A cell as a row store takes it, in one look: a text cell's text, a
  // Double or integer cell's value as toDouble gives it, or neither.
  struct Plain {
    enum class Kind : std::uint8_t { Text, Number, Other } kind;
    TextView text;
    double number;
  };
  // A lookup's answer holds its cells inline, and they are read here
  // without a call; a longer answer's through cell().
  Plain plain(std::size_t row, std::size_t col) const {
    if (blocks_.empty() && row < rows_ && col < columns_) {
      const std::size_t i = row * columns_ + col;
      return plainOf({inlineTags_[i], inlinePayload_[i]});
    }
    return plainOf(cell(row, col));
  }

  // Building, one row at a time, values in column order.
  void append(const Variant& value);
  void appendNull();
  void appendInt64(std::int64_t v) {  // Int32 when it fits
    push(v >= INT32_MIN && v <= INT32_MAX ? kInt32 : kInt64, static_cast<std::uint64_t>(v));
  }
  void appendDouble(double v) { push(kDouble, std::bit_cast<std::uint64_t>(v)); }
  void appendText(TextView v);
  // A text written in place: room for up to maxUnits units, then the count
  // actually written (at most maxUnits). Saves the copy of a text that is
  // decoded anyway. maxUnits must not exceed maxInPlaceText().
  char16_t* beginText(std::size_t maxUnits) {
    if (chunkSize_ - chunkUsed_ < maxUnits) reserveArena(maxUnits);
    return chunk_ + chunkUsed_;
  }
  void endText(std::size_t units) {
    const std::uint64_t offset = chunkStart_ + chunkUsed_;
    chunkUsed_ += units;
    push(kText, (offset << 24) | units);
  }
  static constexpr std::size_t maxInPlaceText() noexcept { return (std::size_t{1} << 24) - 1; }
  void endRow();
  void reserveRows(std::size_t rows);

  // Whether every cell and text lives inside the table itself (a lookup's
  // answer): such a table can be emptied and filled again for the next
  // answer of its statement, holding nothing beyond its own size.
  bool holdsAllInline() const noexcept { return blocks_.empty() && chunks_.empty() && wide_.empty(); }
  // Empties a table that holdsAllInline(), its column names kept.
  void clearInline() noexcept;

  // Bytes held for the rows (cells and texts), for memory accounting.
  std::size_t bytesUsed() const noexcept;

 private:
  // Cells live in blocks of a fixed number of rows, so a long answer
  // grows without ever copying what it already holds; only the first
  // block starts small and grows, which keeps a one-row answer small.
  struct Block {
    std::vector<std::uint8_t> tags;
    std::vector<std::uint64_t> payload;
  };
  // What a cell holds; the payload is the value's bits, or for a text its
  // place in the arena (above 24 bits, see arenaText) and its length (24
  // bits), or for a wide value its index in wide_.
  enum Tag : std::uint8_t { kNull, kEmpty, kInt16, kInt32, kInt64, kDouble, kDate, kBool, kText, kWide };
  static constexpr std::uint64_t kMaxInlineLength = (std::uint64_t{1} << 24) - 1;
  struct Cell {
    std::uint8_t tag;
    std::uint64_t payload;
  };

  // A lookup's answer is one row of a few dozen columns: its cells and
  // texts fit in the table itself, which the provider allocates anyway, so
  // such an answer costs one allocation instead of six. Past these, the
  // cells move to the first block and the texts go on in heap chunks. The
  // sizes keep the table within the allocator's fast bins (about 1 KB).
  static constexpr std::size_t kInlineCells = 40;
  static constexpr std::size_t kInlineUnits = 192;

  // Every cell of a lookup's answer goes in the inline branch.
  void push(std::uint8_t tag, std::uint64_t payload) {
    if (blocks_.empty() && cells_ < kInlineCells) {
      inlineTags_[cells_] = tag;
      inlinePayload_[cells_] = payload;
      ++cells_;
      return;
    }
    pushToBlock(tag, payload);
  }
  void pushToBlock(std::uint8_t tag, std::uint64_t payload);
  Block& firstBlock();
  void reserveArena(std::size_t units);
  std::optional<std::size_t> searchColumn(TextView name, std::size_t expected) const noexcept;
  Cell cell(std::size_t row, std::size_t col) const;
  Plain plainOf(Cell c) const noexcept {
    switch (c.tag) {
      case kText: return {Plain::Kind::Text, arenaText(c.payload), 0};
      case kInt16: return {Plain::Kind::Number, {}, static_cast<double>(static_cast<std::int16_t>(c.payload))};
      case kInt32: return {Plain::Kind::Number, {}, static_cast<double>(static_cast<std::int32_t>(c.payload))};
      case kInt64: return {Plain::Kind::Number, {}, static_cast<double>(static_cast<std::int64_t>(c.payload))};
      case kDouble: return {Plain::Kind::Number, {}, std::bit_cast<double>(c.payload)};
      case kWide:
        if (wide_[c.payload].type() == VarType::Text) return {Plain::Kind::Text, wide_[c.payload].text(), 0};
        return {Plain::Kind::Other, {}, 0};
      default: return {Plain::Kind::Other, {}, 0};
    }
  }
  // A text's place in the arena is its chunk's slot (0 the table's own
  // chunk, k the k-th heap chunk) above its offset in that chunk, so that
  // reading it back indexes the chunk rather than searching the chunks: a
  // long list holds a hundred of them, and a client reads its texts one by
  // one.
  static constexpr unsigned kSlotShift = 24;
  static constexpr std::uint64_t kInSlot = (std::uint64_t{1} << kSlotShift) - 1;
  TextView arenaText(std::uint64_t payload) const noexcept {
    const std::uint64_t place = payload >> 24, length = payload & kMaxInlineLength;
    const std::uint64_t slot = place >> kSlotShift;
    const char16_t* chunk = slot == 0 ? inlineText_ : chunks_[slot - 1].get();
    return TextView(chunk + (place & kInSlot), length);
  }

  ColumnNamesPtr names_;
  std::size_t columns_;
  std::vector<Block> blocks_;  // empty while the cells are inline
  std::size_t cells_ = 0;
  std::vector<std::unique_ptr<char16_t[]>> chunks_;  // after the inline chunk
  char16_t* chunk_;  // the chunk being filled
  std::size_t chunkUsed_ = 0, chunkSize_ = kInlineUnits, arenaUnits_ = 0;
  std::uint64_t chunkStart_ = 0;  // the place of chunk_'s first unit
  std::vector<Variant> wide_;  // Decimal, Currency, objects and huge texts
  std::size_t rows_ = 0;
  std::uint8_t inlineTags_[kInlineCells];
  std::uint64_t inlinePayload_[kInlineCells];
  char16_t inlineText_[kInlineUnits];
};

using ResultPtr = std::shared_ptr<const ResultTable>;

// Where the columns of one fixed list (a row store's bindings) stand in the
// answers that share one ColumnNames: each found by name the first time,
// then taken by position. Holding the names keeps their address from being
// reused by another statement's.
struct ColumnPlaces {
  static constexpr std::size_t kMaxColumns = 48;
  static constexpr std::uint16_t kUnknown = 0xFFFF;
  ColumnNamesPtr names;
  std::uint16_t at[kMaxColumns];
};

// One cell of the current row, as a row store reads it.
struct FieldCell {
  const ResultTable* rows;
  std::size_t row, col;
  Variant value() const { return rows->value(row, col); }
  ResultTable::Plain plain() const { return rows->plain(row, col); }
};

}  // namespace quillmere::db
