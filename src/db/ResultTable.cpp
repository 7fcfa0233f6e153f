// Compact row storage of one answer.
//
// A text cell's payload is its offset in the arena (40 bits) and its length
// (24 bits); a text never spans chunks, so reading it back is one lookup of
// the chunk and one copy. Values that do not fit a payload live in wide_.
#include "db/ResultTable.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "quillmere/Error.h"

namespace quillmere::db {

namespace {

enum Tag : std::uint8_t { kNull, kEmpty, kInt16, kInt32, kInt64, kDouble, kDate, kBool, kText, kWide };

constexpr std::size_t kChunkUnits = std::size_t{1} << 16;
constexpr std::uint64_t kMaxInlineLength = (std::uint64_t{1} << 24) - 1;

}  // namespace

ResultTable::ResultTable(std::vector<Text> columnNames) : names_(std::move(columnNames)) {}
ResultTable::~ResultTable() = default;

std::optional<std::size_t> ResultTable::findColumn(TextView name) const noexcept {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (equalsIgnoreCase(names_[i], name)) return i;
  return std::nullopt;
}

std::size_t ResultTable::cell(std::size_t row, std::size_t col) const {
  if (row >= rows_ || col >= names_.size())
    throw Error(static_cast<std::int32_t>(0x80004005u), u"Quillmere.Recordset", u"No such cell in the answer");
  return row * names_.size() + col;
}

TextView ResultTable::textView(std::size_t row, std::size_t col) const {
  std::size_t i = cell(row, col);
  if (tags_[i] != kText) {
    if (tags_[i] == kWide && wide_[payload_[i]].type() == VarType::Text) return wide_[payload_[i]].text();
    return {};
  }
  std::uint64_t offset = payload_[i] >> 24, length = payload_[i] & kMaxInlineLength;
  auto it = std::upper_bound(chunkBase_.begin(), chunkBase_.end(), offset);
  std::size_t chunk = static_cast<std::size_t>(it - chunkBase_.begin()) - 1;
  return TextView(chunks_[chunk].get() + (offset - chunkBase_[chunk]), length);
}

Variant ResultTable::value(std::size_t row, std::size_t col) const {
  std::size_t i = cell(row, col);
  std::uint64_t p = payload_[i];
  switch (tags_[i]) {
    case kNull: return Variant::null();
    case kEmpty: return Variant();
    case kInt16: return Variant(static_cast<std::int16_t>(p));
    case kInt32: return Variant(static_cast<std::int32_t>(p));
    case kInt64: return Variant(static_cast<std::int64_t>(p));
    case kDouble: return Variant(std::bit_cast<double>(p));
    case kDate: return Variant::date(std::bit_cast<double>(p));
    case kBool: return Variant(p != 0);
    case kText: return Variant(Text(textView(row, col)));
    default: return wide_[p];
  }
}

VarType ResultTable::type(std::size_t row, std::size_t col) const {
  std::size_t i = cell(row, col);
  static constexpr VarType kTypes[] = {VarType::Null,   VarType::Empty, VarType::Int16, VarType::Int32,
                                       VarType::Int64,  VarType::Double, VarType::Date, VarType::Bool,
                                       VarType::Text};
  return tags_[i] == kWide ? wide_[payload_[i]].type() : kTypes[tags_[i]];
}

void ResultTable::push(std::uint8_t tag, std::uint64_t payload) {
  tags_.push_back(tag);
  payload_.push_back(payload);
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

void ResultTable::appendInt64(std::int64_t v) {
  if (v >= INT32_MIN && v <= INT32_MAX)
    push(kInt32, static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
  else
    push(kInt64, static_cast<std::uint64_t>(v));
}

void ResultTable::appendDouble(double v) { push(kDouble, std::bit_cast<std::uint64_t>(v)); }

void ResultTable::appendText(TextView v) {
  if (v.size() > kMaxInlineLength) {
    wide_.emplace_back(Text(v));
    return push(kWide, wide_.size() - 1);
  }
  if (chunks_.empty() || chunkSize_ - chunkUsed_ < v.size()) {
    std::size_t size = std::max(kChunkUnits, v.size());
    std::uint64_t base = chunks_.empty() ? 0 : chunkBase_.back() + chunkUsed_;
    chunks_.push_back(std::make_unique_for_overwrite<char16_t[]>(size));
    chunkBase_.push_back(base);
    chunkSize_ = size;
    chunkUsed_ = 0;
    arenaUnits_ += size;
  }
  std::uint64_t offset = chunkBase_.back() + chunkUsed_;
  if (!v.empty()) std::memcpy(chunks_.back().get() + chunkUsed_, v.data(), v.size() * sizeof(char16_t));
  chunkUsed_ += v.size();
  push(kText, (offset << 24) | v.size());
}

void ResultTable::endRow() {
  if (tags_.size() != (rows_ + 1) * names_.size())
    throw Error(static_cast<std::int32_t>(0x80004005u), u"Quillmere.Recordset",
                u"A row of the answer does not have one value per column");
  ++rows_;
}

void ResultTable::reserveRows(std::size_t rows) {
  tags_.reserve(rows * names_.size());
  payload_.reserve(rows * names_.size());
}

std::size_t ResultTable::bytesUsed() const noexcept {
  return tags_.capacity() + payload_.capacity() * sizeof(std::uint64_t) + arenaUnits_ * sizeof(char16_t) +
         wide_.capacity() * sizeof(Variant);
}

}  // namespace quillmere::db
