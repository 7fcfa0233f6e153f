#include "db/CommandText.h"

#include <array>

#include "quillmere/Convert.h"

namespace quillmere::db {

namespace {

constexpr TextView kPrefix = u"Inventory.dbo.";
constexpr TextView kComma = u",";
// Room for the few short arguments of a typical call, so that building it
// takes one allocation.
constexpr std::size_t kArgumentsRoom = 48;

// A name the call readers take whole as the procedure's: letters, digits
// and underscores. One that qualifies itself or needs brackets is left to
// the text.
constexpr std::array<bool, 128> kNameUnits = [] {
  std::array<bool, 128> a{};
  for (char c = 'a'; c <= 'z'; ++c) a[static_cast<unsigned char>(c)] = true;
  for (char c = 'A'; c <= 'Z'; ++c) a[static_cast<unsigned char>(c)] = true;
  for (char c = '0'; c <= '9'; ++c) a[static_cast<unsigned char>(c)] = true;
  a['_'] = true;
  return a;
}();

bool plainName(TextView name) noexcept {
  if (name.empty()) return false;
  for (const char16_t c : name) {
    if (c >= kNameUnits.size() || !kNameUnits[c]) return false;
  }
  return true;
}

}  // namespace

void appendLiteral(Text& out, TextView value) {
  out += u'\'';
  // Runs between quotes go in one append each.
  for (std::size_t at = 0;;) {
    const std::size_t quote = value.find(u'\'', at);
    out.append(value.substr(at, quote == TextView::npos ? TextView::npos : quote + 1 - at));
    if (quote == TextView::npos) break;
    out += u'\'';
    at = quote + 1;
  }
  out += u'\'';
}

Text quoteLiteral(TextView value) {
  Text out;
  out.reserve(value.size() + 2);
  appendLiteral(out, value);
  return out;
}

CommandText::CommandText(TextView procedure) : procedure_(procedure), plain_(plainName(procedure)) {
  values_.reserve(kArgumentsRoom);
}

void CommandText::add(TextView value, TextView separator, bool bare) {
  const CallArgument a{CallArgument::Kind::Text, 0, 0, values_.size(), value.size()};
  const Layout l{separator.data(), static_cast<std::uint32_t>(separator.size()), bare, 0};
  values_.append(value.data(), value.size());
  if (count_ < kInline) {
    args_[count_] = a;
    layout_[count_] = l;
  } else {
    spill(a, l);
  }
  ++count_;
  if (bare) plain_ = false;
}

// A posting's long list, past the room kept in place: from here on every
// argument lives in the vectors.
void CommandText::spill(const CallArgument& a, const Layout& l) {
  if (count_ == kInline) {
    spilledArgs_.assign(args_.begin(), args_.end());
    spilledLayout_.assign(layout_.begin(), layout_.end());
  }
  spilledArgs_.push_back(a);
  spilledLayout_.push_back(l);
}

CommandText& CommandText::text(TextView value) { return text(value, kComma); }

CommandText& CommandText::text(TextView value, TextView separatorBefore) {
  add(value, separatorBefore, false);
  return *this;
}

CommandText& CommandText::int16(std::int16_t value) { return text(int16ToText(value)); }
CommandText& CommandText::dbl(double value) { return text(doubleToText(value)); }

CommandText& CommandText::bare(TextView value) {
  add(value, kComma, true);
  return *this;
}

CommandText& CommandText::trailingBlank() {
  ++(count_ == 0 ? blanksAfterName_ : layouts()[count_ - 1].blanksAfter);
  return *this;
}

Text CommandText::str() const {
  Text out;
  out.reserve(kPrefix.size() + procedure_.size() + values_.size() + 4 * count_ + blanksAfterName_);
  out += kPrefix;
  out += procedure_;
  out.append(blanksAfterName_, u' ');
  const std::span<const CallArgument> args = arguments();
  for (std::size_t i = 0; i < count_; ++i) {
    const Layout& l = layouts()[i];
    out += i == 0 ? TextView(u" ") : TextView(l.separator, l.separatorSize);
    const TextView value = TextView(values_).substr(args[i].offset, args[i].length);
    if (l.bare)
      out += value;
    else
      appendLiteral(out, value);
    out.append(l.blanksAfter, u' ');
  }
  return out;
}

}  // namespace quillmere::db
