// The rewriting of T-SQL habits, over a small SQL lexer that only knows
// where literals, quoted identifiers and comments begin and end.
#include "db/sqlite/SqlDialect.h"

#include <array>

namespace quillmere::db::sqlite {
namespace {

bool isWordChar(char16_t c) noexcept {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u'$' || c >= 0x80;
}
bool isBlank(char16_t c) noexcept { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool startsWithIgnoreCase(TextView s, std::size_t at, TextView word) noexcept {
  return s.size() - at >= word.size() && equalsIgnoreCase(s.substr(at, word.size()), word);
}

// Where the quoted run or comment that starts at `at` ends (one past), or
// `at` itself when none starts there.
std::size_t skipQuoted(TextView s, std::size_t at) {
  const char16_t c = s[at];
  char16_t close = 0;
  if (c == u'\'' || c == u'"' || c == u'`') close = c;
  if (c == u'[') close = u']';
  if (close) {
    const std::size_t end = s.find(close, at + 1);
    return end == TextView::npos ? s.size() : end + 1;
  }
  if (c == u'-' && at + 1 < s.size() && s[at + 1] == u'-') {
    const std::size_t end = s.find(u'\n', at);
    return end == TextView::npos ? s.size() : end + 1;
  }
  if (c == u'/' && at + 1 < s.size() && s[at + 1] == u'*') {
    const std::size_t end = s.find(u"*/", at + 2);
    return end == TextView::npos ? s.size() : end + 2;
  }
  return at;
}

constexpr std::array<TextView, 2> kDroppedPrefixes{u"Inventory..", u"Inventory.dbo."};

}  // namespace

Text adaptSql(TextView s) {
  Text out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t quotedEnd = skipQuoted(s, i);
    if (quotedEnd != i) {
      out.append(s.substr(i, quotedEnd - i));
      i = quotedEnd;
      continue;
    }
    if (!isWordChar(s[i])) {
      out += s[i++];
      continue;
    }
    // At the start of a word: the word before it, if any, ended at a
    // non-word character, so prefixes only match whole names.
    const bool afterDot = i > 0 && s[i - 1] == u'.';
    bool dropped = false;
    for (TextView prefix : kDroppedPrefixes) {
      if (!afterDot && startsWithIgnoreCase(s, i, prefix)) {
        i += prefix.size();
        dropped = true;
        break;
      }
    }
    if (dropped) continue;
    std::size_t end = i;
    while (end < s.size() && isWordChar(s[end])) ++end;
    const TextView word = s.substr(i, end - i);
    std::size_t next = end;
    while (next < s.size() && isBlank(s[next])) ++next;
    if (!afterDot && equalsIgnoreCase(word, u"isnull") && next < s.size() && s[next] == u'(') {
      out += u"ifnull";
    } else {
      out.append(word);
    }
    i = end;
  }
  return out;
}

}  // namespace quillmere::db::sqlite
