// Reading and testing Filter and Find criteria, and Sort keys.
//
// A literal is compared with a cell in the literal's kind: a number with
// the cell as a number, a date with the cell as a date (the embedded
// database keeps dates as text, so a text cell is read as one), a text
// with the cell as text ignoring letter case. A cell that does not convert,
// or a null one, matches no comparison except "= Null"; "<> Null" matches
// every cell that is not null.
#include "db/RecordsetCriteria.h"

#include <cmath>

#include "db/PlatformErrors.h"
#include "quillmere/Convert.h"
#include "quillmere/Error.h"
#include "quillmere/Recordset.h"

namespace quillmere::detail {

namespace {

using db::text::kInvalidArgument;

[[noreturn]] void invalid() { throw Error(adErrInvalidArgument, kRecordsetSource, kInvalidArgument); }

char16_t fold(char16_t c) noexcept { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

int compareTextIgnoringCase(TextView a, TextView b) noexcept {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = fold(a[i]), y = fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// * and % stand for any run of characters.
bool like(TextView text, TextView pattern) noexcept {
  std::size_t t = 0, p = 0, starP = TextView::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == u'*' || pattern[p] == u'%')) {
      starP = p++;
      starT = t;
    } else if (p < pattern.size() && fold(pattern[p]) == fold(text[t])) {
      ++p;
      ++t;
    } else if (starP != TextView::npos) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && (pattern[p] == u'*' || pattern[p] == u'%')) ++p;
  return p == pattern.size();
}

std::optional<double> asNumber(const Variant& v) {
  if (v.type() == VarType::Text || v.isNumeric()) {
    try {
      return toDouble(v);
    } catch (const Error&) {
    }
  }
  return std::nullopt;
}

std::optional<double> asDate(const Variant& v) {
  try {
    return toDate(v);
  } catch (const Error&) {
    return std::nullopt;
  }
}

bool test(const RecordsetCriteria::Node& n, const Variant& cell) {
  using Op = RecordsetCriteria::Op;
  if (n.literal.isNull()) {
    if (n.op == Op::Equal) return cell.isNull();
    if (n.op == Op::NotEqual) return !cell.isNull();
    return false;
  }
  if (cell.isNull() || cell.isEmpty()) return false;
  if (n.op == Op::Like) return like(toText(cell), n.literal.text());
  int order;
  if (n.literal.type() == VarType::Text) {
    order = compareTextIgnoringCase(toText(cell), n.literal.text());
  } else {
    const auto value = n.literal.type() == VarType::Date ? asDate(cell) : asNumber(cell);
    if (!value) return false;
    const double lit = n.literal.dbl();
    order = *value < lit ? -1 : (*value > lit ? 1 : 0);
  }
  switch (n.op) {
    case Op::Equal: return order == 0;
    case Op::NotEqual: return order != 0;
    case Op::Less: return order < 0;
    case Op::Greater: return order > 0;
    case Op::LessEqual: return order <= 0;
    case Op::GreaterEqual: return order >= 0;
    default: return false;
  }
}

bool matchesNode(const RecordsetCriteria::Node& n, const db::ResultTable& table, std::size_t row) {
  using Kind = RecordsetCriteria::Node::Kind;
  switch (n.kind) {
    case Kind::Clause: return test(n, table.value(row, n.column));
    case Kind::And:
      for (const auto& c : n.children)
        if (!matchesNode(c, table, row)) return false;
      return true;
    case Kind::Or:
      for (const auto& c : n.children)
        if (matchesNode(c, table, row)) return true;
      return false;
  }
  return false;
}

bool isBlank(char16_t c) noexcept { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool isNameChar(char16_t c) noexcept {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u'$' || c == u'.' || c > 0x7F;
}

// A cursor over the criteria text.
class Reader {
 public:
  Reader(TextView text, const db::ResultTable& table) : s_(text), table_(table) {}

  bool atEnd() {
    skip();
    return i_ >= s_.size();
  }
  bool peek(char16_t c) {
    skip();
    return i_ < s_.size() && s_[i_] == c;
  }
  bool take(char16_t c) {
    if (!peek(c)) return false;
    ++i_;
    return true;
  }
  // A keyword as a whole word, any letter case.
  bool keyword(TextView word) {
    skip();
    if (s_.size() - i_ < word.size() || !equalsIgnoreCase(s_.substr(i_, word.size()), word)) return false;
    if (i_ + word.size() < s_.size() && isNameChar(s_[i_ + word.size()])) return false;
    i_ += word.size();
    return true;
  }

  std::size_t column() {
    skip();
    Text name;
    if (take(u'[')) {
      const std::size_t end = s_.find(u']', i_);
      if (end == TextView::npos) invalid();
      name = Text(s_.substr(i_, end - i_));
      i_ = end + 1;
    } else if (i_ < s_.size() && s_[i_] == u'`') {
      const std::size_t end = s_.find(u'`', i_ + 1);
      if (end == TextView::npos) invalid();
      name = Text(s_.substr(i_ + 1, end - i_ - 1));
      i_ = end + 1;
    } else {
      const std::size_t from = i_;
      while (i_ < s_.size() && isNameChar(s_[i_])) ++i_;
      if (from == i_) invalid();
      name = Text(s_.substr(from, i_ - from));
    }
    auto col = table_.findColumn(name);
    if (!col) throw Error(adErrItemNotFound, kRecordsetSource, db::text::itemNotFound(name));
    return *col;
  }

  RecordsetCriteria::Op op() {
    using Op = RecordsetCriteria::Op;
    if (keyword(u"LIKE")) return Op::Like;
    if (take(u'=')) return Op::Equal;
    if (take(u'<')) {
      if (take(u'>')) return Op::NotEqual;
      if (take(u'=')) return Op::LessEqual;
      return Op::Less;
    }
    if (take(u'>')) return take(u'=') ? Op::GreaterEqual : Op::Greater;
    invalid();
  }

  Variant literal() {
    skip();
    if (i_ >= s_.size()) invalid();
    const char16_t c = s_[i_];
    if (c == u'\'') {
      Text value;
      for (++i_;; ++i_) {
        if (i_ >= s_.size()) invalid();
        if (s_[i_] == u'\'') {
          if (i_ + 1 < s_.size() && s_[i_ + 1] == u'\'') {
            value += u'\'';
            ++i_;
            continue;
          }
          ++i_;
          return Variant(std::move(value));
        }
        value += s_[i_];
      }
    }
    if (c == u'#') {
      const std::size_t end = s_.find(u'#', i_ + 1);
      if (end == TextView::npos) invalid();
      Variant text(Text(s_.substr(i_ + 1, end - i_ - 1)));
      i_ = end + 1;
      auto date = asDate(text);
      if (!date) invalid();
      return Variant::date(*date);
    }
    if (keyword(u"NULL")) return Variant::null();
    const std::size_t from = i_;
    if (s_[i_] == u'-' || s_[i_] == u'+') ++i_;
    while (i_ < s_.size() && ((s_[i_] >= u'0' && s_[i_] <= u'9') || s_[i_] == u'.' || s_[i_] == u'E' ||
                              s_[i_] == u'e'))
      ++i_;
    auto number = asNumber(Variant(Text(s_.substr(from, i_ - from))));
    if (from == i_ || !number || !std::isfinite(*number)) invalid();
    return Variant(*number);
  }

 private:
  void skip() {
    while (i_ < s_.size() && isBlank(s_[i_])) ++i_;
  }

  TextView s_;
  const db::ResultTable& table_;
  std::size_t i_ = 0;
};

// Nested parentheses are bounded so that a hostile criteria text cannot
// exhaust the stack.
constexpr int kMaxDepth = 64;

RecordsetCriteria::Node readOr(Reader& r, int depth);

RecordsetCriteria::Node readFactor(Reader& r, int depth) {
  if (r.take(u'(')) {
    if (depth >= kMaxDepth) invalid();
    RecordsetCriteria::Node inner = readOr(r, depth + 1);
    if (!r.take(u')')) invalid();
    return inner;
  }
  RecordsetCriteria::Node n;
  n.column = r.column();
  n.op = r.op();
  n.literal = r.literal();
  if (n.op == RecordsetCriteria::Op::Like && n.literal.type() != VarType::Text) invalid();
  if (n.literal.isNull() && n.op != RecordsetCriteria::Op::Equal && n.op != RecordsetCriteria::Op::NotEqual)
    invalid();
  return n;
}

RecordsetCriteria::Node readJoined(Reader& r, int depth, RecordsetCriteria::Node::Kind kind, TextView word,
                                   RecordsetCriteria::Node (*next)(Reader&, int)) {
  RecordsetCriteria::Node first = next(r, depth);
  if (!r.keyword(word)) return first;
  RecordsetCriteria::Node joined;
  joined.kind = kind;
  joined.children.push_back(std::move(first));
  do joined.children.push_back(next(r, depth));
  while (r.keyword(word));
  return joined;
}

RecordsetCriteria::Node readAnd(Reader& r, int depth) {
  return readJoined(r, depth, RecordsetCriteria::Node::Kind::And, u"AND", &readFactor);
}

RecordsetCriteria::Node readOr(Reader& r, int depth) {
  return readJoined(r, depth, RecordsetCriteria::Node::Kind::Or, u"OR", &readAnd);
}

}  // namespace

bool RecordsetCriteria::matches(const db::ResultTable& table, std::size_t row) const {
  return matchesNode(root, table, row);
}

std::shared_ptr<const RecordsetCriteria> parseCriteria(TextView text, const db::ResultTable& table) {
  Reader r(text, table);
  auto criteria = std::make_shared<RecordsetCriteria>();
  criteria->root = readOr(r, 0);
  if (!r.atEnd()) invalid();
  return criteria;
}

std::vector<SortKey> parseSort(TextView text, const db::ResultTable& table) {
  Reader r(text, table);
  std::vector<SortKey> keys;
  if (r.atEnd()) return keys;
  do {
    SortKey key{r.column(), false};
    if (r.keyword(u"DESC")) key.descending = true;
    else r.keyword(u"ASC");
    keys.push_back(key);
  } while (r.take(u','));
  if (!r.atEnd()) invalid();
  return keys;
}

int compareForSort(const db::ResultTable& table, std::size_t rowA, std::size_t rowB, std::size_t column) {
  // Texts compare in place: a sort makes n log n comparisons, and a copy
  // of both texts for each would cost more than the comparison.
  if (table.type(rowA, column) == VarType::Text && table.type(rowB, column) == VarType::Text)
    return compareTextIgnoringCase(table.textView(rowA, column), table.textView(rowB, column));
  const Variant a = table.value(rowA, column), b = table.value(rowB, column);
  const bool aNull = a.isNull() || a.isEmpty(), bNull = b.isNull() || b.isEmpty();
  if (aNull || bNull) return aNull == bNull ? 0 : (aNull ? -1 : 1);
  const bool aText = a.type() == VarType::Text, bText = b.type() == VarType::Text;
  if (!aText && !bText) {
    const double x = toDouble(a), y = toDouble(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (aText != bText) return aText ? 1 : -1;
  return compareTextIgnoringCase(a.text(), b.text());
}

}  // namespace quillmere::detail
