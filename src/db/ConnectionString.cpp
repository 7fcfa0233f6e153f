// Parsing of "key=value;key=value" connection strings.
//
// One grammar serves both families the component accepts: ODBC wraps a
// value in braces ({...}, "}}" for a brace inside), OLE DB in double or
// single quotes (the quote doubled inside). Keys and unquoted values are
// trimmed; empty segments (";;", a trailing ';') are allowed, as both
// families allow them. A malformed string is refused with a message that
// names the position, never a key or a value: the value that went wrong may
// be a password, and so may a "key" (Pwd=pa;ss makes "ss" a key without a
// value).
#include "db/ConnectionString.h"

#include <string>

#include "db/Provider.h"
#include "quillmere/Error.h"

namespace quillmere::db {
namespace {

constexpr char16_t kSource[] = u"Quillmere.Connection";

bool isBlank(char16_t c) noexcept { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

TextView trimBlanks(TextView s) noexcept {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

[[noreturn]] void malformed(std::size_t position, const char* what) {
  Text msg = u"The connection string is malformed at position " +
             fromUtf8(std::to_string(position + 1)) + u": ";
  msg += fromUtf8(what);
  throw Error(kErrProviderFailure, kSource, std::move(msg));
}

// Keys whose values are secrets: Pwd, and every key that names a password
// ("Password", "Jet OLEDB:Database Password", ...).
bool isSecretKey(TextView key) noexcept {
  if (equalsIgnoreCase(key, u"Pwd")) return true;
  constexpr TextView kWord = u"password";
  for (std::size_t i = 0; i + kWord.size() <= key.size(); ++i) {
    if (equalsIgnoreCase(key.substr(i, kWord.size()), kWord)) return true;
  }
  return false;
}

// A value as it must be written to read back the same.
Text writeValue(TextView value) {
  bool plain = trimBlanks(value).size() == value.size() && !value.empty() &&
               value.front() != u'{' && value.front() != u'"' && value.front() != u'\'';
  for (char16_t c : value) plain = plain && c != u';';
  if (plain || value.empty()) return Text(value);
  Text out = u"{";
  for (char16_t c : value) {
    out += c;
    if (c == u'}') out += u'}';
  }
  out += u'}';
  return out;
}

}  // namespace

ConnectionString ConnectionString::parse(TextView text) {
  ConnectionString cs;
  cs.original_ = Text(text);
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const std::size_t segment = i;
    while (i < n && text[i] != u'=' && text[i] != u';') ++i;
    const TextView key = trimBlanks(text.substr(segment, i - segment));
    if (i == n || text[i] == u';') {
      if (!key.empty()) malformed(segment, "a key without '=' and a value");
      ++i;  // an empty segment
      continue;
    }
    if (key.empty()) malformed(segment, "a value without a key");
    ++i;  // '='
    while (i < n && isBlank(text[i])) ++i;

    Text value;
    if (i < n && (text[i] == u'{' || text[i] == u'"' || text[i] == u'\'')) {
      const std::size_t open = i;
      const char16_t close = text[i] == u'{' ? u'}' : text[i];
      ++i;
      bool closed = false;
      while (i < n) {
        if (text[i] == close) {
          if (i + 1 < n && text[i + 1] == close) {
            value += close;
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        value += text[i++];
      }
      if (!closed) {
        malformed(open, close == u'}' ? "a '{' without its closing '}'" : "a quote without its closing quote");
      }
      while (i < n && isBlank(text[i])) ++i;
      if (i < n && text[i] != u';') malformed(i, "text after a closing brace or quote");
    } else {
      const std::size_t start = i;
      while (i < n && text[i] != u';') ++i;
      value = Text(trimBlanks(text.substr(start, i - start)));
    }
    cs.pairs_.emplace_back(Text(key), std::move(value));
    if (i < n) ++i;  // ';'
  }
  return cs;
}

std::optional<Text> ConnectionString::get(std::initializer_list<TextView> keys) const {
  for (auto it = pairs_.rbegin(); it != pairs_.rend(); ++it) {
    for (TextView k : keys) {
      if (equalsIgnoreCase(it->first, k)) return it->second;
    }
  }
  return std::nullopt;
}

Text ConnectionString::redacted() const {
  Text out;
  for (const auto& [key, value] : pairs_) {
    if (!out.empty()) out += u';';
    out += key;
    out += u'=';
    out += isSecretKey(key) ? Text(u"***") : writeValue(value);
  }
  return out;
}

}  // namespace quillmere::db
