// Connection strings for the ODBC provider: the OLE DB to ODBC keyword
// table, value quoting, the driver setting and the scrubbing of passwords.
#include "db/odbc/OdbcConnectionString.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "db/ConnectionString.h"
#include "db/Provider.h"
#include "db/odbc/OdbcApi.h"
#include "quillmere/Error.h"

namespace quillmere::db::odbc {

namespace {

#ifdef _WIN32
constexpr char16_t kPlatformDriver[] = u"ODBC Driver 17 for SQL Server";
#else
constexpr char16_t kPlatformDriver[] = u"FreeTDS";
#endif

// How one OLE DB keyword travels into the ODBC string.
enum class Rule {
  Keep,          // same value under the ODBC keyword
  YesNo,         // True/False become Yes/No, other values pass
  Integrated,    // Integrated Security: SSPI/True/Yes become Trusted_Connection=Yes
  Driver,        // our own key naming the ODBC driver
  LoginTimeout,  // set on the connection handle, not in the string
  Drop,          // means something to OLE DB only
};

struct KeywordRule {
  std::u16string_view oledb;
  std::u16string_view odbc;
  Rule rule;
};

// Keywords of SQLOLEDB, SQLNCLI and MSOLEDBSQL and their ODBC equivalents
// in SQL Server's ODBC drivers (FreeTDS reads the same names). A keyword
// not listed passes through unchanged.
constexpr std::array kKeywordRules{
    KeywordRule{u"Provider", u"", Rule::Drop},
    KeywordRule{u"ODBC Driver", u"Driver", Rule::Driver},
    KeywordRule{u"Data Source", u"Server", Rule::Keep},
    KeywordRule{u"Server", u"Server", Rule::Keep},
    KeywordRule{u"Address", u"Server", Rule::Keep},
    KeywordRule{u"Addr", u"Server", Rule::Keep},
    KeywordRule{u"Network Address", u"Server", Rule::Keep},
    KeywordRule{u"Initial Catalog", u"Database", Rule::Keep},
    KeywordRule{u"Database", u"Database", Rule::Keep},
    KeywordRule{u"User ID", u"UID", Rule::Keep},
    KeywordRule{u"UID", u"UID", Rule::Keep},
    KeywordRule{u"Password", u"PWD", Rule::Keep},
    KeywordRule{u"PWD", u"PWD", Rule::Keep},
    KeywordRule{u"Integrated Security", u"Trusted_Connection", Rule::Integrated},
    KeywordRule{u"Trusted_Connection", u"Trusted_Connection", Rule::Integrated},
    KeywordRule{u"Application Name", u"APP", Rule::Keep},
    KeywordRule{u"Workstation ID", u"WSID", Rule::Keep},
    KeywordRule{u"Initial File Name", u"AttachDBFileName", Rule::Keep},
    KeywordRule{u"Current Language", u"Language", Rule::Keep},
    KeywordRule{u"Failover Partner", u"Failover_Partner", Rule::Keep},
    KeywordRule{u"Network Library", u"Network", Rule::Keep},
    KeywordRule{u"Application Intent", u"ApplicationIntent", Rule::Keep},
    KeywordRule{u"Use Encryption for Data", u"Encrypt", Rule::YesNo},
    KeywordRule{u"Encrypt", u"Encrypt", Rule::YesNo},
    KeywordRule{u"Trust Server Certificate", u"TrustServerCertificate", Rule::YesNo},
    KeywordRule{u"TrustServerCertificate", u"TrustServerCertificate", Rule::YesNo},
    KeywordRule{u"MARS Connection", u"MARS_Connection", Rule::YesNo},
    KeywordRule{u"MultipleActiveResultSets", u"MARS_Connection", Rule::YesNo},
    KeywordRule{u"MultiSubnetFailover", u"MultiSubnetFailover", Rule::YesNo},
    KeywordRule{u"Auto Translate", u"AutoTranslate", Rule::YesNo},
    KeywordRule{u"Connect Timeout", u"", Rule::LoginTimeout},
    KeywordRule{u"Connection Timeout", u"", Rule::LoginTimeout},
    KeywordRule{u"Timeout", u"", Rule::LoginTimeout},
    KeywordRule{u"Persist Security Info", u"", Rule::Drop},
    KeywordRule{u"OLE DB Services", u"", Rule::Drop},
    KeywordRule{u"Packet Size", u"", Rule::Drop},
    KeywordRule{u"Use Procedure for Prepare", u"", Rule::Drop},
    KeywordRule{u"Locale Identifier", u"", Rule::Drop},
    KeywordRule{u"General Timeout", u"", Rule::Drop},
    KeywordRule{u"Prompt", u"", Rule::Drop},
    KeywordRule{u"DataTypeCompatibility", u"", Rule::Drop},
    KeywordRule{u"Tag with column collation when possible", u"", Rule::Drop},
};

constexpr std::array<std::u16string_view, 3> kSqlServerProviders{u"SQLOLEDB", u"SQLNCLI", u"MSOLEDBSQL"};

const KeywordRule* findRule(TextView key) {
  for (const auto& r : kKeywordRules) {
    if (equalsIgnoreCase(r.oledb, key)) return &r;
  }
  return nullptr;
}

bool startsWithIgnoreCase(TextView text, TextView prefix) {
  return text.size() >= prefix.size() && equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool isOneOf(TextView value, std::initializer_list<TextView> words) {
  for (auto w : words) {
    if (equalsIgnoreCase(trimSpaces(value), w)) return true;
  }
  return false;
}

bool isTrue(TextView value) { return isOneOf(value, {u"true", u"yes", u"sspi"}); }
bool isFalse(TextView value) { return isOneOf(value, {u"false", u"no"}); }

// PWD, and every key that names a password ("Password", "Old Password").
bool isPasswordKey(TextView key) {
  Text k = trimSpaces(key);
  if (equalsIgnoreCase(k, u"PWD")) return true;
  constexpr TextView kWord = u"password";
  for (std::size_t i = 0; i + kWord.size() <= k.size(); ++i) {
    if (equalsIgnoreCase(TextView(k).substr(i, kWord.size()), kWord)) return true;
  }
  return false;
}

// A value and, where quoting changes it, its quoted inner form: a driver
// may quote either.
void addSecret(std::vector<Text>& secrets, const Text& value) {
  if (value.empty()) return;
  secrets.push_back(value);
  Text quoted = odbcValue(value);
  if (quoted != value && quoted.size() >= 2) secrets.push_back(quoted.substr(1, quoted.size() - 2));
}

std::uint32_t parseSeconds(TextView value) {
  Text v = trimSpaces(value);
  std::uint64_t seconds = 0;
  bool ok = !v.empty() && v.size() <= 9;
  for (char16_t c : v) {
    if (c < u'0' || c > u'9') {
      ok = false;
      break;
    }
    seconds = seconds * 10 + static_cast<std::uint64_t>(c - u'0');
  }
  if (!ok) {
    throw Error(kErrProviderFailure, kOdbcSource,
                u"The Connect Timeout of the connection string is not a whole number of seconds.");
  }
  return static_cast<std::uint32_t>(seconds);
}

// ODBC keywords in first-seen order; a later value for the same keyword
// replaces the earlier one, as the last value wins when a key repeats.
class KeywordList {
 public:
  void set(TextView key, Text value) {
    for (auto& [k, v] : entries_) {
      if (equalsIgnoreCase(k, key)) {
        v = std::move(value);
        return;
      }
    }
    entries_.emplace_back(Text(key), std::move(value));
  }
  void erase(TextView key) {
    std::erase_if(entries_, [&](const auto& e) { return equalsIgnoreCase(e.first, key); });
  }
  Text render(TextView driver) const {
    Text out = u"Driver={";
    for (char16_t c : driver) {
      out += c;
      if (c == u'}') out += u'}';
    }
    out += u'}';
    for (const auto& [k, v] : entries_) {
      out += u';';
      out += k;
      out += u'=';
      out += odbcValue(v);
    }
    return out;
  }

 private:
  std::vector<std::pair<Text, Text>> entries_;
};

Text envDriver() {
  const char* value = std::getenv("QUILLMERE_ODBC_DRIVER");
  return value ? fromUtf8(value) : Text();
}

}  // namespace

bool isSqlServerOleDbProvider(TextView provider) {
  Text p = trimSpaces(provider);
  for (auto name : kSqlServerProviders) {
    if (startsWithIgnoreCase(p, name)) return true;
  }
  return false;
}

Text odbcValue(TextView value) {
  bool needsBraces = value.find_first_of(u";{}") != TextView::npos ||
                     (!value.empty() && (value.front() == u' ' || value.back() == u' '));
  if (!needsBraces) return Text(value);
  Text out = u"{";
  for (char16_t c : value) {
    out += c;
    if (c == u'}') out += u'}';
  }
  out += u'}';
  return out;
}

OdbcTarget mapOleDbString(const ConnectionString& cs, TextView defaultDriver) {
  OdbcTarget target;
  KeywordList keywords;
  Text driver(defaultDriver);
  bool integrated = false;
  for (const auto& [key, value] : cs.pairs()) {
    const KeywordRule* rule = findRule(trimSpaces(key));
    if (!rule) {
      keywords.set(trimSpaces(key), value);
      continue;
    }
    switch (rule->rule) {
      case Rule::Keep:
        keywords.set(rule->odbc, value);
        break;
      case Rule::YesNo:
        keywords.set(rule->odbc, isTrue(value) ? Text(u"Yes") : isFalse(value) ? Text(u"No") : value);
        break;
      case Rule::Integrated:
        integrated = isTrue(value);
        break;
      case Rule::Driver:
        if (!trimSpaces(value).empty()) driver = trimSpaces(value);
        break;
      case Rule::LoginTimeout:
        target.loginTimeoutSeconds = parseSeconds(value);
        break;
      case Rule::Drop:
        break;
    }
    if (isPasswordKey(key)) addSecret(target.secrets, value);
  }
  if (integrated) {
    // Windows authentication ignores a user name and password, as the OLE
    // DB providers do; keeping them would make some drivers try both.
    keywords.erase(u"UID");
    keywords.erase(u"PWD");
    keywords.set(u"Trusted_Connection", u"Yes");
  }
  target.connectionString = keywords.render(driver);
  return target;
}

Text configuredOdbcDriver() {
  Text fromEnvironment = trimSpaces(envDriver());
  return fromEnvironment.empty() ? Text(kPlatformDriver) : fromEnvironment;
}

OdbcTarget odbcTargetFor(const ConnectionString& cs) {
  std::optional<Text> provider = cs.get({u"Provider"});
  if (provider && isSqlServerOleDbProvider(*provider)) return mapOleDbString(cs, configuredOdbcDriver());
  OdbcTarget target;
  target.connectionString = cs.original();
  for (const auto& [key, value] : cs.pairs()) {
    if (isPasswordKey(key)) addSecret(target.secrets, value);
  }
  return target;
}

Text scrubSecrets(Text text, const std::vector<Text>& secrets) {
  // Longest first, so that no part of a longer secret survives the
  // replacement of a shorter one inside it.
  std::vector<Text> ordered = secrets;
  std::sort(ordered.begin(), ordered.end(), [](const Text& a, const Text& b) { return a.size() > b.size(); });
  for (const Text& secret : ordered) {
    if (secret.empty()) continue;
    for (std::size_t at = text.find(secret); at != Text::npos; at = text.find(secret, at + 3)) {
      text.replace(at, secret.size(), u"***");
    }
  }
  return text;
}

}  // namespace quillmere::db::odbc
