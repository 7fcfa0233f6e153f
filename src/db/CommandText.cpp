#include "db/CommandText.h"

#include "quillmere/Convert.h"

namespace quillmere::db {

namespace {

constexpr TextView kPrefix = u"Inventory.dbo.";
// Room for the few short arguments of a typical call, so that building it
// takes one allocation.
constexpr std::size_t kArgumentsRoom = 48;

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

CommandText::CommandText(TextView procedure) {
  text_.reserve(kPrefix.size() + procedure.size() + kArgumentsRoom);
  text_ = kPrefix;
  text_ += procedure;
}

void CommandText::separator(TextView sep) {
  text_ += first_ ? TextView(u" ") : sep;
  first_ = false;
}

CommandText& CommandText::text(TextView value) { return text(value, u","); }

CommandText& CommandText::text(TextView value, TextView separatorBefore) {
  separator(separatorBefore);
  appendLiteral(text_, value);
  return *this;
}

CommandText& CommandText::int16(std::int16_t value) { return text(int16ToText(value)); }
CommandText& CommandText::dbl(double value) { return text(doubleToText(value)); }

CommandText& CommandText::bare(TextView value) {
  separator(u",");
  text_ += value;
  return *this;
}

CommandText& CommandText::trailingBlank() {
  text_ += u' ';
  return *this;
}

}  // namespace quillmere::db
