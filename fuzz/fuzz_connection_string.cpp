// The connection-string parser and its redacted form.
//
// Any text parses or is refused with the provider's error. A parsed string's
// redacted form reads back with the same keys and the same non-secret
// values (but for the secrets inside them), every secret replaced. A password value marked with a character
// that appears nowhere else in the string never shows in the text of a
// refusal, and shows in the redacted form only where the parser did not
// read it as a password at all.
#include <cstdint>
#include <cstdlib>

#include "db/ConnectionString.h"
#include "db/Provider.h"
#include "quillmere/Error.h"
#include "FuzzInput.h"

using namespace quillmere;

namespace {

constexpr char16_t kMarker = 0xE000;  // private use: never in the fuzzed rest
constexpr char16_t kAlphabet[] = u"ab=;{}\"' \tPwdPasswordDataSource";
constexpr const char16_t* kSecretKeys[] = {u"Password", u"Pwd", u"PWD", u" password ", u"Jet OLEDB:Database Password"};
constexpr const char16_t* kQuotes[][2] = {{u"", u""}, {u"{", u"}"}, {u"\"", u"\""}, {u"'", u"'"}};

bool isSecretKey(TextView key) {
  Text k(key);
  for (auto& c : k) c = static_cast<char16_t>(c >= u'A' && c <= u'Z' ? c + 32 : c);
  return k == u"pwd" || k.find(u"password") != Text::npos;
}

Text stripMarker(Text t) {
  for (auto& c : t)
    if (c == kMarker) c = u'x';
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::uint8_t shape = in.byte();
  Text before = stripMarker((shape & 1) ? in.from(kAlphabet, 60) : in.units(60));
  Text secret = stripMarker(in.from(kAlphabet, 20));
  Text after = stripMarker(in.from(kAlphabet, 60));
  // Quoting keeps a ';' or quote in the password inside its value; a value
  // that could not be written that way is left out of the marker check.
  const auto& quote = kQuotes[(shape >> 1) & 3];
  secret.insert(secret.size() / 2, 1, kMarker);
  bool quotable = true;
  for (char16_t c : secret) {
    if (quote[0][0] == 0 && (c == u';' || c == u'{' || c == u'"' || c == u'\'')) quotable = false;
    if (quote[0][0] != 0 && c == quote[1][0]) quotable = false;
  }
  Text text = before;
  if (quotable) {
    if (!text.empty()) text += u';';
    text += kSecretKeys[(shape >> 3) % 5];
    text += u'=';
    text += quote[0];
    text += secret;
    text += quote[1];
    text += u';';
  }
  text += after;

  db::ConnectionString cs;
  try {
    cs = db::ConnectionString::parse(text);
  } catch (const Error& e) {
    if (e.number() != db::kErrProviderFailure) std::abort();
    if (e.description().find(kMarker) != Text::npos) std::abort();
    return 0;
  }
  // A quote left open before the password may swallow it into another
  // key's value, where it is no longer a password to the parser; only then
  // may the marker show.
  bool markerInPlainSight = false;
  for (const auto& [key, value] : cs.pairs()) {
    if (key.find(kMarker) != Text::npos) markerInPlainSight = true;
    if (!isSecretKey(key) && value.find(kMarker) != Text::npos) markerInPlainSight = true;
  }
  const Text redacted = cs.redacted();
  if (!markerInPlainSight && redacted.find(kMarker) != Text::npos) std::abort();

  db::ConnectionString again;
  try {
    again = db::ConnectionString::parse(redacted);
  } catch (const Error&) {
    std::abort();  // the redacted form must read back
  }
  if (again.pairs().size() != cs.pairs().size()) std::abort();
  for (std::size_t i = 0; i < cs.pairs().size(); ++i) {
    const auto& [key, value] = cs.pairs()[i];
    if (again.pairs()[i].first != key) std::abort();
    const Text& shown = again.pairs()[i].second;
    // A value that holds "<password key>=..." of its own (Extended
    // Properties) shows with those values masked too.
    if (isSecretKey(key) ? shown != u"***" : shown != value && shown != db::redactKeyValueSecrets(value)) std::abort();
  }
  return 0;
}
