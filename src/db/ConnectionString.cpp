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
  // Every driver takes the string up to its first NUL: what followed would
  // be dropped unseen, the provider's own additions with it.
  if (const std::size_t nul = text.find(u'\0'); nul != TextView::npos) malformed(nul, "a NUL character");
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
    std::pair<std::size_t, std::size_t> written{i, 0};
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
      written.second = i - open;
      while (i < n && isBlank(text[i])) ++i;
      if (i < n && text[i] != u';') malformed(i, "text after a closing brace or quote");
    } else {
      const std::size_t start = i;
      while (i < n && text[i] != u';') ++i;
      value = Text(trimBlanks(text.substr(start, i - start)));
      written.second = value.size();
    }
    cs.pairs_.emplace_back(Text(key), std::move(value));
    cs.spans_.push_back(written);
    if (i < n) ++i;  // ';'
  }
  return cs;
}

TextView ConnectionString::writtenValue(std::size_t i) const noexcept {
  if (i >= spans_.size()) return {};
  return TextView(original_).substr(spans_[i].first, spans_[i].second);
}

ConnectionString ConnectionString::fromPairs(std::vector<std::pair<Text, Text>> pairs) {
  ConnectionString cs;
  cs.pairs_ = std::move(pairs);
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

bool ConnectionString::isSecretKey(TextView key) noexcept {
  key = trimBlanks(key);
  if (equalsIgnoreCase(key, u"Pwd")) return true;
  for (const TextView word : {TextView(u"password"), TextView(u"secret")}) {
    for (std::size_t i = 0; i + word.size() <= key.size(); ++i) {
      if (equalsIgnoreCase(key.substr(i, word.size()), word)) return true;
    }
  }
  return false;
}

namespace {

// A value may be a connection string of its own, as ADO's Extended
// Properties carries the ODBC string, or hold one in a message: its
// secrets are found by the same structure.
Text redactedValue(const Text& value) {
  return writeValue(value.find(u'=') == Text::npos ? value : redactKeyValueSecrets(value));
}

}  // namespace

Text ConnectionString::redacted() const {
  Text out;
  for (const auto& [key, value] : pairs_) {
    if (!out.empty()) out += u';';
    out += key;
    out += u'=';
    out += isSecretKey(key) ? Text(u"***") : redactedValue(value);
  }
  return out;
}

Text redactKeyValueSecrets(TextView text) {
  Text out;
  std::size_t copied = 0;
  for (std::size_t eq = text.find(u'='); eq != TextView::npos; eq = text.find(u'=', eq + 1)) {
    if (eq < copied) continue;
    // The key is the run of letters, blanks and ':' before the '=' (keys
    // such as "Jet OLEDB:Database Password" hold both).
    std::size_t keyStart = eq;
    while (keyStart > copied) {
      const char16_t c = text[keyStart - 1];
      const bool keyChar = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u' ' || c == u'_' ||
                           c == u':' || c == u'\t';
      if (!keyChar) break;
      --keyStart;
    }
    // The key holds a secret when its last word does: "PWD", "...Password",
    // "...Secret".
    const TextView key = trimBlanks(text.substr(keyStart, eq - keyStart));
    auto endsWithWord = [&](TextView word) {
      if (key.size() < word.size() || !equalsIgnoreCase(key.substr(key.size() - word.size()), word)) return false;
      if (key.size() == word.size()) return true;
      const char16_t before = key[key.size() - word.size() - 1];
      return before == u' ' || before == u':' || before == u'_' || before == u'\t' || word.size() > 3;
    };
    const bool secret = endsWithWord(u"pwd") || endsWithWord(u"password") || endsWithWord(u"secret");
    if (!secret) continue;
    std::size_t v = eq + 1;
    while (v < text.size() && (text[v] == u' ' || text[v] == u'\t')) ++v;
    std::size_t end = v;
    if (v < text.size() && (text[v] == u'{' || text[v] == u'"' || text[v] == u'\'')) {
      const char16_t close = text[v] == u'{' ? u'}' : text[v];
      end = v + 1;
      while (end < text.size()) {
        if (text[end] == close) {
          if (end + 1 < text.size() && text[end + 1] == close) {
            end += 2;
            continue;
          }
          ++end;
          break;
        }
        ++end;
      }
    } else {
      while (end < text.size() && text[end] != u';' && text[end] != u'\n' && text[end] != u'\r') ++end;
    }
    out.append(text.substr(copied, v - copied));
    out += u"***";
    copied = end;
    eq = end == 0 ? 0 : end - 1;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace quillmere::db
