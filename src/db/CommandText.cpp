#include "db/CommandText.h"

#include "quillmere/Convert.h"

namespace quillmere::db {

Text quoteLiteral(TextView value) {
  Text out;
  out.reserve(value.size() + 2);
  out += u'\'';
  for (char16_t c : value) {
    if (c == u'\'') out += u'\'';
    out += c;
  }
  out += u'\'';
  return out;
}

CommandText::CommandText(TextView procedure) {
  text_ = u"Inventory.dbo.";
  text_ += procedure;
}

void CommandText::separator(TextView sep) {
  text_ += first_ ? TextView(u" ") : sep;
  first_ = false;
}

CommandText& CommandText::text(TextView value) { return text(value, u","); }

CommandText& CommandText::text(TextView value, TextView separatorBefore) {
  separator(separatorBefore);
  text_ += quoteLiteral(value);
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
