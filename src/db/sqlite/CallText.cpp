// The reader of procedure calls. It is a hand-written scanner over the
// UTF-16 command text: the forms are few and fixed, and a scanner can say
// exactly where a call went wrong.
#include "db/sqlite/CallText.h"

#include <array>
#include <charconv>
#include <string>

#include "db/Provider.h"
#include "db/sqlite/SqliteProvider.h"
#include "quillmere/Error.h"

namespace quillmere::db::sqlite {
namespace {

// The words that begin an SQL statement in SQLite.
constexpr std::array<TextView, 23> kStatementWords{
    u"ALTER",  u"ANALYZE", u"ATTACH",   u"BEGIN",     u"COMMIT", u"CREATE", u"DELETE", u"DETACH",
    u"DROP",   u"END",     u"EXPLAIN",  u"INSERT",    u"PRAGMA", u"REINDEX", u"RELEASE", u"REPLACE",
    u"ROLLBACK", u"SAVEPOINT", u"SELECT", u"UPDATE", u"VACUUM", u"VALUES", u"WITH"};

bool isBlank(char16_t c) noexcept { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool isDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }
// What each ASCII unit may be in a name, looked up once per unit: every
// command's name is scanned a unit at a time.
enum : std::uint8_t { kStart = 1, kPart = 2 };
constexpr std::array<std::uint8_t, 128> kNameClass = [] {
  std::array<std::uint8_t, 128> t{};
  for (std::size_t c = 'A'; c <= 'Z'; ++c) t[c] = t[c + ('a' - 'A')] = kStart | kPart;
  for (unsigned char c : {'_', '@', '#'}) t[c] = kStart | kPart;
  for (std::size_t c = '0'; c <= '9'; ++c) t[c] = kPart;
  t[static_cast<unsigned char>('$')] = kPart;
  return t;
}();
bool isNameStart(char16_t c) noexcept { return c >= 0x80 || (kNameClass[c] & kStart); }
bool isNameChar(char16_t c) noexcept { return c >= 0x80 || (kNameClass[c] & kPart); }

// Every command's first word is tested: the length and the first letter
// rule out most words at once (all of them are ASCII letters).
bool isStatementWord(TextView word) noexcept {
  if (word.empty()) return false;
  const char16_t first = word[0] | 0x20;
  for (TextView w : kStatementWords) {
    if (w.size() == word.size() && (w[0] | 0x20) == first && equalsIgnoreCase(word, w)) return true;
  }
  return false;
}

class Scanner {
 public:
  Scanner(TextView s, ParsedCall& call) : s_(s), call_(call) {}

  CommandKind run() {
    skipBlanks();
    if (at_ == s_.size() || !(isNameStart(s_[at_]) || s_[at_] == u'[')) return CommandKind::Sql;
    if (s_[at_] != u'[') {
      std::size_t end = at_;
      while (end < s_.size() && isNameChar(s_[end])) ++end;
      if ((end == s_.size() || s_[end] != u'.') && isStatementWord(s_.substr(at_, end - at_))) {
        return CommandKind::Sql;
      }
    }
    call_.name.clear();
    call_.args.clear();
    call_.texts.clear();
    readName();
    readArguments();
    return CommandKind::Call;
  }

 private:
  [[noreturn]] void fail(const char* what, std::size_t position) const {
    Text msg = u"Malformed procedure call";
    if (!call_.name.empty()) msg += u" to '" + call_.name + u"'";
    msg += u": ";
    msg += fromUtf8(what);
    msg += u" at position " + fromUtf8(std::to_string(position + 1));
    throw Error(kErrCommandFailed, kSqliteSource, std::move(msg));
  }

  void skipBlanks() {
    while (at_ < s_.size() && isBlank(s_[at_])) ++at_;
  }

  // Only the last part is kept, so a part is copied only once it is known
  // to be the last (or a failure names it).
  void readName() {
    for (int part = 1;; ++part) {
      std::size_t start = at_, end = at_;
      const bool bracketed = at_ < s_.size() && s_[at_] == u'[';
      if (bracketed) {
        const std::size_t open = at_++;
        start = at_;
        for (;;) {
          if (at_ == s_.size()) {
            keepName(start, at_, true);
            fail("a '[' without its closing ']'", open);
          }
          if (s_[at_] == u']') {
            if (at_ + 1 < s_.size() && s_[at_ + 1] == u']') {
              at_ += 2;
              continue;
            }
            end = at_++;
            break;
          }
          ++at_;
        }
      } else if (at_ < s_.size() && isNameStart(s_[at_])) {
        while (at_ < s_.size() && isNameChar(s_[at_])) ++at_;
        end = at_;
      }
      if (at_ < s_.size() && s_[at_] == u'.') {
        if (part == 4) {
          keepName(start, end, bracketed);
          fail("a name of more than four parts", at_);
        }
        ++at_;
        continue;
      }
      if (start == end) fail("expected the procedure name", at_);
      keepName(start, end, bracketed);
      return;
    }
  }

  // The part [start, end) as the name: a bracketed part with each "]]" as "]".
  void keepName(std::size_t start, std::size_t end, bool bracketed) {
    const TextView part = s_.substr(start, end - start);
    if (!bracketed) {
      call_.name.assign(part);
      return;
    }
    call_.name.clear();
    for (std::size_t k = 0; k < part.size(); ++k) {
      call_.name += part[k];
      if (part[k] == u']') ++k;
    }
  }

  void readArguments() {
    const std::size_t afterName = at_;
    skipBlanks();
    if (at_ == s_.size()) return;
    if (at_ == afterName) fail("expected a blank after the procedure name", at_);
    for (;;) {
      readArgument();
      skipBlanks();
      if (at_ == s_.size()) return;
      if (s_[at_] != u',') fail("expected ',' between arguments", at_);
      ++at_;
      skipBlanks();
    }
  }

  void readArgument() {
    if (at_ == s_.size()) fail("expected an argument after ','", at_);
    const char16_t c = s_[at_];
    if ((c == u'N' || c == u'n') && at_ + 1 < s_.size() && s_[at_ + 1] == u'\'') ++at_;
    if (s_[at_] == u'\'') return readText();
    if (isDigit(c) || c == u'-' || c == u'+' || c == u'.') return readNumber();
    if (at_ + 4 <= s_.size() && equalsIgnoreCase(s_.substr(at_, 4), u"NULL") &&
        (at_ + 4 == s_.size() || !isNameChar(s_[at_ + 4]))) {
      at_ += 4;
      call_.args.push_back({});
      return;
    }
    fail(c == u',' ? "an empty argument" : "expected a quoted text or a number", at_);
  }

  void readText() {
    const std::size_t open = at_++;
    CallArgument arg{};
    arg.kind = CallArgument::Kind::Text;
    arg.offset = call_.texts.size();
    for (;;) {
      // Copy runs between quotes in one go: a megabyte argument is one append.
      const std::size_t quote = s_.find(u'\'', at_);
      if (quote == TextView::npos) fail("a text literal without its closing quote", open);
      call_.texts.append(s_.substr(at_, quote - at_));
      at_ = quote + 1;
      if (at_ < s_.size() && s_[at_] == u'\'') {
        call_.texts += u'\'';
        ++at_;
        continue;
      }
      break;
    }
    arg.length = call_.texts.size() - arg.offset;
    call_.args.push_back(arg);
    requireEndOfArgument();
  }

  void readNumber() {
    const std::size_t start = at_;
    if (s_[at_] == u'-' || s_[at_] == u'+') ++at_;
    std::size_t digits = 0;
    bool integral = true;
    while (at_ < s_.size() && isDigit(s_[at_])) ++at_, ++digits;
    if (at_ < s_.size() && s_[at_] == u'.') {
      integral = false;
      ++at_;
      while (at_ < s_.size() && isDigit(s_[at_])) ++at_, ++digits;
    }
    if (digits == 0) fail("expected a quoted text or a number", start);
    if (at_ < s_.size() && (s_[at_] == u'e' || s_[at_] == u'E')) {
      integral = false;
      ++at_;
      if (at_ < s_.size() && (s_[at_] == u'-' || s_[at_] == u'+')) ++at_;
      if (at_ == s_.size() || !isDigit(s_[at_])) fail("a number with an empty exponent", start);
      while (at_ < s_.size() && isDigit(s_[at_])) ++at_;
    }
    std::string ascii;
    ascii.reserve(at_ - start);
    for (std::size_t k = start; k < at_; ++k) ascii += static_cast<char>(s_[k]);
    // cppcheck-suppress containerOutOfBounds ; digits > 0 here, so ascii is not empty
    const char* first = ascii.c_str() + (ascii[0] == '+' ? 1 : 0);
    const char* last = ascii.c_str() + ascii.size();
    CallArgument arg{};
    if (integral) {
      arg.kind = CallArgument::Kind::Integer;
      if (std::from_chars(first, last, arg.integer).ec != std::errc()) integral = false;
    }
    if (!integral) {  // also an integer too large for 64 bits, as SQL Server makes it numeric
      arg.kind = CallArgument::Kind::Real;
      if (std::from_chars(first, last, arg.real).ec != std::errc()) fail("a number out of range", start);
    }
    call_.args.push_back(arg);
    requireEndOfArgument();
  }

  void requireEndOfArgument() {
    if (at_ < s_.size() && !isBlank(s_[at_]) && s_[at_] != u',') fail("unexpected text after an argument", at_);
  }

  TextView s_;
  ParsedCall& call_;
  std::size_t at_ = 0;
};

// The form every member's call takes: ASCII name parts joined by dots (at
// least two, so that no statement word can begin it), then nothing, or
// blanks and text literals without quotes inside, joined by commas with
// blanks around them if any, and trailing blanks. Read in one pass over
// the units, it gives exactly what the scanner gives; so does a first word
// that is a statement's, followed by a blank (plain SQL, as every member's
// query begins). Anything else (or anything wrong) is left to the scanner,
// which also reports the faults.
enum class Usual { Call, Sql, Other };
Usual readUsualCommand(TextView s, ParsedCall& call) {
  const char16_t* p = s.data();
  const char16_t* const end = p + s.size();
  auto skipBlanks = [&] {
    while (p != end && isBlank(*p)) ++p;
  };
  auto namePart = [&]() -> const char16_t* {
    const char16_t* start = p;
    if (p == end || *p >= 0x80 || !isNameStart(*p)) return nullptr;
    while (++p != end && *p < 0x80 && isNameChar(*p)) {
    }
    return start;
  };
  const char16_t* part = namePart();
  if (!part || p == end) return Usual::Other;
  if (*p != u'.') {
    return isBlank(*p) && isStatementWord(TextView(part, static_cast<std::size_t>(p - part))) ? Usual::Sql
                                                                                           : Usual::Other;
  }
  for (int parts = 1; p != end && *p == u'.'; ++parts) {
    if (parts == 4) return Usual::Other;
    ++p;
    part = namePart();
    if (!part) return Usual::Other;
  }
  const char16_t* const nameEnd = p;
  call.args.clear();
  call.texts.clear();
  if (p != end) {
    if (!isBlank(*p)) return Usual::Other;
    skipBlanks();
    if (p == end) return Usual::Other;
    for (;;) {
      if (*p != u'\'') return Usual::Other;
      const char16_t* const open = ++p;
      while (p != end && *p != u'\'') ++p;
      if (p == end || (p + 1 != end && p[1] == u'\'')) return Usual::Other;
      CallArgument arg{};
      arg.kind = CallArgument::Kind::Text;
      arg.offset = call.texts.size();
      arg.length = static_cast<std::size_t>(p - open);
      call.texts.append(open, arg.length);
      call.args.push_back(arg);
      ++p;
      skipBlanks();
      if (p == end) break;
      if (*p != u',') return Usual::Other;
      ++p;
      skipBlanks();
      if (p == end) return Usual::Other;
    }
  }
  call.name.assign(part, static_cast<std::size_t>(nameEnd - part));
  return Usual::Call;
}

// Kept out of line: every member's call takes the usual form, and the
// scanner's code inlined beside it would spread the usual path over many
// more of the processor's cache lines.
[[gnu::noinline]] CommandKind scan(TextView command, ParsedCall& call) { return Scanner(command, call).run(); }

}  // namespace

CommandKind parseCommand(TextView command, ParsedCall& call) {
  switch (readUsualCommand(command, call)) {
    case Usual::Call: return CommandKind::Call;
    case Usual::Sql: return CommandKind::Sql;
    case Usual::Other: break;
  }
  return scan(command, call);
}

}  // namespace quillmere::db::sqlite
