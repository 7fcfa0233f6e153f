// Compact row storage of one answer.
//
// A text cell's payload is its place in the arena (40 bits: the chunk's
// slot and the offset in it) and its length (24 bits); a text never spans
// chunks, so reading it back is one index of the chunk and one copy. Values
// that do not fit a payload live in wide_. The first chunk is inside the
// table; the heap chunks after it double up to kChunkUnits, so a one-row
// lookup takes no block of its own and a long list a few large ones; past
// kSmallChunks of them they double on to a slot's whole size.
#include "db/ResultTable.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "quillmere/Error.h"

namespace quillmere::db {

namespace {

constexpr std::size_t kChunkUnits = std::size_t{1} << 16;
constexpr std::size_t kSmallChunks = 1024;
// The 40 bits of a place leave 16 for the slot; slot 0 is the table's own.
constexpr std::size_t kMaxChunks = (std::size_t{1} << 16) - 1;
constexpr std::size_t kBlockShift = 10;  // 1024 rows to a block of cells
constexpr std::size_t kBlockRows = std::size_t{1} << kBlockShift;

}  // namespace

ColumnNames::ColumnNames(std::vector<Text> n, std::vector<ColumnType> t)
    : names(std::move(n)), types(std::move(t)), distinct(true) {
  if (!types.empty()) types.resize(names.size());
  for (std::size_t i = 0; i < names.size() && distinct; ++i)
    for (std::size_t j = i + 1; j < names.size() && distinct; ++j) distinct = !equalsIgnoreCase(names[i], names[j]);
}

// cppcheck-suppress uninitMemberVar ; the inline cells and texts are written before they are read
ResultTable::ResultTable(std::vector<Text> columnNames, std::vector<ColumnType> columnTypes)
    : ResultTable(std::make_shared<const ColumnNames>(std::move(columnNames), std::move(columnTypes))) {}

// cppcheck-suppress uninitMemberVar ; the inline cells and texts are written before they are read
ResultTable::ResultTable(ColumnNamesPtr columnNames)
    : names_(std::move(columnNames)), columns_(names_->names.size()), chunk_(inlineText_) {}

ResultTable::~ResultTable() = default;

std::optional<std::size_t> ResultTable::searchColumn(TextView name, std::size_t expected) const noexcept {
  const std::vector<Text>& names = names_->names;
  if (names_->distinct) {
    // With distinct names, a name spelled exactly as asked is the only one
    // that matches ignoring case. findColumn has tried the guess spelled
    // exactly.
    if (expected < names.size() && equalsIgnoreCase(names[expected], name)) return expected;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (sameUnits(names[i], name)) return i;
  }
  for (std::size_t i = 0; i < names.size(); ++i)
    if (equalsIgnoreCase(names[i], name)) return i;
  return std::nullopt;
}

ResultTable::Cell ResultTable::cell(std::size_t row, std::size_t col) const {
  if (row >= rows_ || col >= columns_)
    throw Error(static_cast<std::int32_t>(0x80004005u), u"Quillmere.Recordset", u"No such cell in the answer");
  const std::size_t i = (row & (kBlockRows - 1)) * columns_ + col;
  if (blocks_.empty()) return {inlineTags_[i], inlinePayload_[i]};
  const Block& b = blocks_[row >> kBlockShift];
  return {b.tags[i], b.payload[i]};
}

TextView ResultTable::textView(std::size_t row, std::size_t col) const {
  const Cell c = cell(row, col);
  if (c.tag != kText) {
    if (c.tag == kWide && wide_[c.payload].type() == VarType::Text) return wide_[c.payload].text();
    return {};
  }
  return arenaText(c.payload);
}

Variant ResultTable::value(std::size_t row, std::size_t col) const {
  const Cell c = cell(row, col);
  const std::uint64_t p = c.payload;
  switch (c.tag) {
    case kNull: return Variant::null();
    case kEmpty: return Variant();
    case kInt16: return Variant(static_cast<std::int16_t>(p));
    case kInt32: return Variant(static_cast<std::int32_t>(p));
    case kInt64: return Variant(static_cast<std::int64_t>(p));
    case kDouble: return Variant(std::bit_cast<double>(p));
    case kDate: return Variant::date(std::bit_cast<double>(p));
    case kBool: return Variant(p != 0);
    case kText: return Variant(arenaText(p));
    default: return wide_[p];
  }
}

VarType ResultTable::type(std::size_t row, std::size_t col) const {
  const Cell c = cell(row, col);
  static constexpr VarType kTypes[] = {VarType::Null,   VarType::Empty, VarType::Int16, VarType::Int32,
                                       VarType::Int64,  VarType::Double, VarType::Date, VarType::Bool,
                                       VarType::Text};
  return c.tag == kWide ? wide_[c.payload].type() : kTypes[c.tag];
}

// The inline cells become the start of the first block, which then grows
// as a vector does.
ResultTable::Block& ResultTable::firstBlock() {
  if (blocks_.empty()) {
    Block& b = blocks_.emplace_back();
    const std::size_t cells = std::min(2 * kInlineCells, kBlockRows * columns_);
    b.tags.reserve(cells);
    b.payload.reserve(cells);
    b.tags.assign(inlineTags_, inlineTags_ + cells_);
    b.payload.assign(inlinePayload_, inlinePayload_ + cells_);
  }
  return blocks_.front();
}

void ResultTable::pushToBlock(std::uint8_t tag, std::uint64_t payload) {
  if (blocks_.empty()) {
    firstBlock();
  } else if (blocks_.back().tags.size() == kBlockRows * columns_) {
    Block& b = blocks_.emplace_back();
    b.tags.reserve(kBlockRows * columns_);
    b.payload.reserve(kBlockRows * columns_);
  }
  Block& b = blocks_.back();
  b.tags.push_back(tag);
  b.payload.push_back(payload);
  ++cells_;
}

void ResultTable::append(const Variant& v) {
  switch (v.type()) {
    case VarType::Null: return appendNull();
    case VarType::Empty: return push(kEmpty, 0);
    case VarType::Int16: return push(kInt16, static_cast<std::uint64_t>(v.int16()));
    case VarType::Int32: return push(kInt32, static_cast<std::uint64_t>(v.int32()));
    case VarType::Int64: return push(kInt64, static_cast<std::uint64_t>(v.int64()));
    case VarType::Double: return push(kDouble, std::bit_cast<std::uint64_t>(v.dbl()));
    case VarType::Date: return push(kDate, std::bit_cast<std::uint64_t>(v.dbl()));
    case VarType::Bool: return push(kBool, v.boolean() ? 1 : 0);
    case VarType::Text: return appendText(v.text());
    default:
      wide_.push_back(v);
      return push(kWide, wide_.size() - 1);
  }
}

void ResultTable::appendNull() { push(kNull, 0); }

void ResultTable::reserveArena(std::size_t units) {
  if (chunkSize_ - chunkUsed_ >= units) return;
  if (chunks_.size() >= kMaxChunks)
    throw Error(static_cast<std::int32_t>(0x8007000Eu), u"Quillmere.Recordset",
                u"The answer holds more text than a result set can keep");
  const std::size_t cap = chunks_.size() < kSmallChunks ? kChunkUnits : std::size_t{kInSlot} + 1;
  const std::size_t size = std::max(std::min(cap, chunkSize_ * 2), units);
  chunks_.push_back(std::make_unique_for_overwrite<char16_t[]>(size));
  chunk_ = chunks_.back().get();
  chunkStart_ = std::uint64_t{chunks_.size()} << kSlotShift;
  chunkSize_ = size;
  chunkUsed_ = 0;
  arenaUnits_ += size;
}

void ResultTable::appendText(TextView v) {
  if (v.size() > kMaxInlineLength) {
    wide_.emplace_back(Text(v));
    return push(kWide, wide_.size() - 1);
  }
  char16_t* at = beginText(v.size());
  if (!v.empty()) std::memcpy(at, v.data(), v.size() * sizeof(char16_t));
  endText(v.size());
}

void ResultTable::clearInline() noexcept {
  cells_ = 0;
  rows_ = 0;
  chunkUsed_ = 0;
  chunkStart_ = 0;
}

void ResultTable::endRow() {
  if (cells_ != (rows_ + 1) * columns_)
    throw Error(static_cast<std::int32_t>(0x80004005u), u"Quillmere.Recordset",
                u"A row of the answer does not have one value per column");
  ++rows_;
}

void ResultTable::reserveRows(std::size_t rows) {
  const std::size_t cells = std::min(rows, kBlockRows) * columns_;
  if (blocks_.size() > 1 || (blocks_.empty() && cells <= kInlineCells)) return;
  Block& b = firstBlock();
  b.tags.reserve(cells);
  b.payload.reserve(cells);
}

std::size_t ResultTable::bytesUsed() const noexcept {
  std::size_t cells = 0;
  for (const Block& b : blocks_) cells += b.tags.capacity() + b.payload.capacity() * sizeof(std::uint64_t);
  return cells + sizeof inlineTags_ + sizeof inlinePayload_ + sizeof inlineText_ + arenaUnits_ * sizeof(char16_t) +
         wide_.capacity() * sizeof(Variant);
}

}  // namespace quillmere::db
