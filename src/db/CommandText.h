// CommandText: builds a procedure call, and writes its text.
//
// "Inventory.dbo.<name>", one blank, then the arguments separated by a comma
// without blanks, each a text literal in single quotes with every quote
// inside doubled. The few calls that differ (a bare number, another
// separator, a trailing blank) say so through the builder rather than by
// editing strings.
//
// The builder keeps the call's parts, not its text: a provider that runs
// procedure calls itself takes the name and the argument values as they
// are, with nothing to quote and nothing to read back. The text is written
// only for whoever needs it (the server's provider, a trace).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "db/ProcedureCall.h"
#include "quillmere/Text.h"

namespace quillmere::db {

// 'value' with every ' doubled.
Text quoteLiteral(TextView value);
// The same, appended to out.
void appendLiteral(Text& out, TextView value);

class CommandText {
 public:
  // procedure is the bare name, and is kept as a view: a literal, or a
  // name that outlives the builder. The text adds "Inventory.dbo.".
  explicit CommandText(TextView procedure);

  // Text literal, after the default separator (none before the first). A
  // separator is kept as a view, as the name is.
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

  // The command's text.
  Text str() const;

  // The call's parts, where they say all that its text says to a provider
  // that reads calls: a plain name (letters, digits, underscores), and only
  // text literals (a bare value means whatever the text makes of it).
  bool hasPlainParts() const noexcept { return plain_; }
  ProcedureCall parts() const noexcept { return {procedure_, arguments(), values_}; }

 private:
  // How an argument is written, beyond its value.
  struct Layout {
    const char16_t* separator;  // before the argument, unless it is the first
    std::uint32_t separatorSize;
    bool bare;
    std::uint8_t blanksAfter;
  };
  void add(TextView value, TextView separator, bool bare);
  [[gnu::noinline]] void spill(const CallArgument& a, const Layout& l);
  std::span<const CallArgument> arguments() const noexcept {
    return {count_ <= kInline ? args_.data() : spilledArgs_.data(), count_};
  }
  const Layout* layouts() const noexcept { return count_ <= kInline ? layout_.data() : spilledLayout_.data(); }
  Layout* layouts() noexcept { return count_ <= kInline ? layout_.data() : spilledLayout_.data(); }

  // Enough for every lookup; a posting's long list goes on in the vectors.
  static constexpr std::size_t kInline = 8;
  TextView procedure_;
  Text values_;
  std::size_t count_ = 0;
  std::array<CallArgument, kInline> args_;
  std::array<Layout, kInline> layout_;  // written as each argument is added
  std::vector<CallArgument> spilledArgs_;
  std::vector<Layout> spilledLayout_;
  std::uint8_t blanksAfterName_ = 0;
  bool plain_;
};

}  // namespace quillmere::db
