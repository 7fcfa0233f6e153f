// CommandText: builds the text of a procedure call.
//
// "Inventory.dbo.<name>", one blank, then the arguments separated by a comma
// without blanks, each a text literal in single quotes with every quote
// inside doubled. The few calls that differ (a bare number, another
// separator, a trailing blank) say so through the builder rather than by
// editing strings.
#pragma once

#include <cstdint>
#include <utility>

#include "quillmere/Text.h"

namespace quillmere::db {

// 'value' with every ' doubled.
Text quoteLiteral(TextView value);
// The same, appended to out.
void appendLiteral(Text& out, TextView value);

class CommandText {
 public:
  // procedure is the bare name; the builder adds "Inventory.dbo.".
  explicit CommandText(TextView procedure);

  // Text literal, after the default separator (none before the first).
  CommandText& text(TextView value);
  CommandText& text(TextView value, TextView separatorBefore);
  // A 16-bit integer in decimal, quoted.
  CommandText& int16(std::int16_t value);
  // A double as the standard conversion writes it, quoted.
  CommandText& dbl(double value);
  // A value written unquoted (e.g. a bare number).
  CommandText& bare(TextView value);
  // Appended after the last argument.
  CommandText& trailingBlank();

  const Text& str() const noexcept { return text_; }
  // The text, moved out: for a builder used once, as its command.
  Text take() noexcept { return std::move(text_); }

 private:
  void separator(TextView sep);
  Text text_;
  bool first_ = true;
};

}  // namespace quillmere::db
