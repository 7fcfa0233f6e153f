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
  // Grown once to its final size and written unit by unit: a call text is
  // built on every command, and the string's general appends would put a
  // couple of kilobytes of code on that path.
  std::size_t quotes = 0;
  for (char16_t c : value) quotes += c == u'\'';
  const std::size_t at = out.size();
  out.resize(at + value.size() + quotes + 2);
  char16_t* o = out.data() + at;
  *o++ = u'\'';
  for (char16_t c : value) {
    *o++ = c;
    if (c == u'\'') *o++ = u'\'';
  }
  *o = u'\'';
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
