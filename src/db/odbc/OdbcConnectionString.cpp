// Connection strings for the ODBC provider: the OLE DB to ODBC keyword
// tables, value quoting, the timeouts and what FreeTDS needs to honour them.
#include "db/odbc/OdbcConnectionString.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/ConnectionString.h"
#include "db/Provider.h"
#include "db/odbc/OdbcApi.h"
#include "quillmere/Error.h"

#include <odbcinst.h>

namespace quillmere::db::odbc {

namespace {

#ifdef _WIN32
constexpr char16_t kPlatformDriver[] = u"ODBC Driver 17 for SQL Server";
constexpr bool kFileDataSourceRewritten = false;
#else
constexpr char16_t kPlatformDriver[] = u"FreeTDS";
// unixODBC reads a file data source's string as ODBC writes it, then hands
// the driver the string's keys and the file's as key=value, no value in
// braces.
constexpr bool kFileDataSourceRewritten = true;
#endif

// How one OLE DB keyword travels into the ODBC string.
enum class Rule {
  Keep,            // same value under the ODBC keyword
  YesNo,           // True/False become Yes/No, other values pass
  Integrated,      // Integrated Security: SSPI/True/Yes become Trusted_Connection=Yes
  Driver,          // our own key naming the ODBC driver
  LoginTimeout,    // set on the connection handle, not in the string
  CommandTimeout,  // set on every statement, not in the string
  ExtendedProperties,  // MSDASQL: the ODBC string itself
  Drop,            // means something to OLE DB only
};

struct KeywordRule {
  std::u16string_view oledb;
  std::u16string_view odbc;
  Rule rule;
};

// The timeouts, in any form of string: ADO's names and the plain ones.
constexpr std::array kTimeoutRules{
    KeywordRule{u"Connect Timeout", u"", Rule::LoginTimeout},
    KeywordRule{u"Connection Timeout", u"", Rule::LoginTimeout},
    KeywordRule{u"Login Timeout", u"", Rule::LoginTimeout},
    KeywordRule{u"Command Timeout", u"", Rule::CommandTimeout},
    KeywordRule{u"CommandTimeout", u"", Rule::CommandTimeout},
    KeywordRule{u"Query Timeout", u"", Rule::CommandTimeout},
};

// What OLE DB's providers read and ODBC's drivers do not.
constexpr std::array kOleDbOnlyRules{
    KeywordRule{u"Provider", u"", Rule::Drop},
    KeywordRule{u"Persist Security Info", u"", Rule::Drop},
    KeywordRule{u"OLE DB Services", u"", Rule::Drop},
    KeywordRule{u"Packet Size", u"", Rule::Drop},
    KeywordRule{u"Use Procedure for Prepare", u"", Rule::Drop},
    KeywordRule{u"Locale Identifier", u"", Rule::Drop},
    KeywordRule{u"General Timeout", u"", Rule::Drop},
    KeywordRule{u"Prompt", u"", Rule::Drop},
    KeywordRule{u"DataTypeCompatibility", u"", Rule::Drop},
    KeywordRule{u"Tag with column collation when possible", u"", Rule::Drop},
    KeywordRule{u"Mode", u"", Rule::Drop},
    KeywordRule{u"Window Handle", u"", Rule::Drop},
};

// Keywords of SQLOLEDB, SQLNCLI and MSOLEDBSQL and their ODBC equivalents
// in SQL Server's ODBC drivers (FreeTDS reads the same names). A keyword
// not listed passes through unchanged.
constexpr std::array kSqlServerRules{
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
    KeywordRule{u"Timeout", u"", Rule::LoginTimeout},
};

// MSDASQL hands its ODBC string to the driver manager; its own OLE DB
// names for the parts of one become their ODBC keywords.
constexpr std::array kMsdasqlRules{
    KeywordRule{u"Extended Properties", u"", Rule::ExtendedProperties},
    KeywordRule{u"Data Source", u"DSN", Rule::Keep},
    KeywordRule{u"User ID", u"UID", Rule::Keep},
    KeywordRule{u"Password", u"PWD", Rule::Keep},
    KeywordRule{u"Initial Catalog", u"Database", Rule::Keep},
};

constexpr std::array<std::u16string_view, 3> kSqlServerProviders{u"SQLOLEDB", u"SQLNCLI", u"MSOLEDBSQL"};

template <std::size_t N>
const KeywordRule* findIn(const std::array<KeywordRule, N>& rules, TextView key) {
  for (const auto& r : rules) {
    if (equalsIgnoreCase(r.oledb, key)) return &r;
  }
  return nullptr;
}

bool containsIgnoreCase(TextView text, TextView part) {
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    if (equalsIgnoreCase(text.substr(i, part.size()), part)) return true;
  }
  return false;
}

bool isOneOf(TextView value, std::initializer_list<TextView> words) {
  for (auto w : words) {
    if (equalsIgnoreCase(trimSpaces(value), w)) return true;
  }
  return false;
}

bool isTrue(TextView value) { return isOneOf(value, {u"true", u"yes", u"sspi"}); }
bool isFalse(TextView value) { return isOneOf(value, {u"false", u"no"}); }

std::uint32_t parseSeconds(TextView key, TextView value) {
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
                u"The " + trimSpaces(key) + u" of the connection string is not a whole number of seconds.");
  }
  return static_cast<std::uint32_t>(seconds);
}

// Takes a timeout key into the target; false for any other key.
bool takeTimeout(TextView key, TextView value, OdbcTarget& target) {
  const KeywordRule* rule = findIn(kTimeoutRules, trimSpaces(key));
  if (!rule) return false;
  (rule->rule == Rule::LoginTimeout ? target.loginTimeoutSeconds : target.commandTimeoutSeconds) =
      parseSeconds(key, value);
  return true;
}

bool isLoginTimeoutKey(TextView key) {
  const KeywordRule* rule = findIn(kTimeoutRules, trimSpaces(key));
  return rule && rule->rule == Rule::LoginTimeout;
}

// A version FreeTDS is told. "auto" leaves it to negotiate, and then it
// waits for a silent server for good, whatever the login timeout.
bool namesTdsVersion(const std::optional<Text>& version) {
  return version && !equalsIgnoreCase(trimSpaces(*version), u"auto");
}

// Microsoft's drivers read Encrypt; FreeTDS reads only Encryption, and
// without it connects in the clear to a server that offers no encryption.
// A string that demands encryption gets FreeTDS's word for it; FreeTDS
// knows no strict (TDS 8) mode, and require is the nearest it has.
bool demandsEncryption(const std::optional<Text>& encrypt) {
  return encrypt && (isTrue(*encrypt) || isOneOf(*encrypt, {u"mandatory", u"strict"}));
}

// How the driver reads a value in braces. Microsoft's drivers take "}}"
// for a brace inside. FreeTDS ends the value at the first "}" that a ";"
// follows and takes every other brace as it stands: a doubled brace would
// reach the server doubled, and a "};" inside would end the value there,
// the rest read as keys of their own (another UID, Database, DumpFile).
// A string naming a file data source is read by the driver manager, in
// ODBC's braces, and written again for the driver without any.
enum class Quoting { Microsoft, FreeTds, FileDataSource };

Quoting quotingFor(TextView driver, bool fileDataSource) {
  if (fileDataSource && kFileDataSourceRewritten) return Quoting::FileDataSource;
  return isFreeTdsDriver(driver) ? Quoting::FreeTds : Quoting::Microsoft;
}

// Written again without braces, a ";" inside a value ends it for the
// driver, the rest read as keys of their own (another user, another
// database file), and a value that starts with "{" opens braces that run
// on over the keys after it (the file's Encryption=require among them).
// The file's name is the driver manager's own and is not passed on.
bool fileDataSourcePasses(TextView key, TextView value) {
  if (equalsIgnoreCase(trimSpaces(key), u"FileDSN")) return true;
  return value.find(u';') == TextView::npos && (value.empty() || value.front() != u'{');
}

[[noreturn]] void refuseForFileDataSource(TextView key) {
  throw Error(kErrProviderFailure, kOdbcSource,
              u"The " + trimSpaces(key) +
                  u" of the connection string holds \";\" or starts with \"{\", which the driver manager cannot "
                  u"pass on whole from a file data source (FileDSN).");
}

// A value holding "};" reaches FreeTDS cut there however it is written,
// the rest read as keys of their own.
bool freeTdsCutsShort(TextView value) { return value.find(u"};") != TextView::npos; }

// A value as FreeTDS reads it back; none for one it cuts short.
std::optional<Text> freeTdsValue(TextView value) {
  const bool needsBraces = value.find(u';') != TextView::npos ||
                           (!value.empty() && (value.front() == u'{' || value.front() == u' ' || value.back() == u' '));
  if (!needsBraces) return Text(value);
  if (freeTdsCutsShort(value)) return std::nullopt;
  return u"{" + Text(value) + u"}";
}

[[noreturn]] void refuseForFreeTds(TextView key) {
  throw Error(kErrProviderFailure, kOdbcSource,
              u"The " + trimSpaces(key) +
                  u" of the connection string holds \"};\", which the FreeTDS driver cannot read inside a value.");
}

Text writeValue(TextView key, TextView value, Quoting quoting) {
  if (quoting == Quoting::FileDataSource && !fileDataSourcePasses(key, value)) refuseForFileDataSource(key);
  if (quoting != Quoting::FreeTds) return odbcValue(value);
  if (std::optional<Text> written = freeTdsValue(value)) return std::move(*written);
  refuseForFreeTds(key);
}

// The blanks after a string's last value, which no pair holds.
void trimEnd(Text& s) { s.erase(s.find_last_not_of(u" \t") + 1); }

// A braced value at the very end of a string FreeTDS reads keeps its
// closing brace, and the blanks after it; a separator right after it ends
// it as anywhere else.
void endForDriver(Text& s, Quoting quoting) {
  if (quoting != Quoting::FreeTds) return;
  const std::size_t last = s.find_last_not_of(u" \t");
  if (last == Text::npos || s[last] != u'}') return;
  trimEnd(s);
  s += u';';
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
  std::optional<Text> get(std::initializer_list<TextView> keys) const {
    for (const auto& [k, v] : entries_) {
      for (TextView key : keys) {
        if (equalsIgnoreCase(k, key)) return v;
      }
    }
    return std::nullopt;
  }
  // Driver first, in braces as ODBC writes a driver's name.
  Text render(Quoting quoting) const {
    Text out;
    if (auto driver = get({u"Driver"})) {
      out = u"Driver={";
      for (char16_t c : *driver) {
        out += c;
        if (c == u'}') out += u'}';
      }
      out += u'}';
    }
    for (const auto& [k, v] : entries_) {
      if (equalsIgnoreCase(k, u"Driver")) continue;
      if (!out.empty()) out += u';';
      out += k;
      out += u'=';
      out += writeValue(k, v, quoting);
    }
    endForDriver(out, quoting);
    return out;
  }
  // What an error shows of the rendered string: its keys and values, each
  // secret masked, in the one syntax of messages whatever the driver reads.
  Text shown() const { return ConnectionString::fromPairs(entries_).redacted(); }

 private:
  std::vector<std::pair<Text, Text>> entries_;
};

// A key FreeTDS must be told besides the string's own, and the key of the
// string it stands in for.
struct FreeTdsAddition {
  const char16_t* key;
  const char16_t* value;
  const char16_t* replaces;
};

// A version, unless the data source or the string names one, and FreeTDS's
// word for an encryption the string demands. `keys` is the string's keys
// (a ConnectionString or a KeywordList).
template <class Keys>
std::vector<FreeTdsAddition> freeTdsAdditions(const Keys& keys, bool dataSourceNamesVersion) {
  std::vector<FreeTdsAddition> add;
  if (!dataSourceNamesVersion && !namesTdsVersion(keys.get({u"TDS_Version", u"TDS Version"})))
    add.push_back({u"TDS_Version", kDefaultTdsVersion, u"TDS Version"});
  if (!keys.get({u"Encryption"}) && demandsEncryption(keys.get({u"Encrypt"})))
    add.push_back({u"Encryption", u"require", u"Encrypt"});
  return add;
}

// A rewritten string says it once, in place of what it stands in for.
void giveFreeTdsAdditions(KeywordList& keywords, bool dataSourceNamesVersion) {
  for (const FreeTdsAddition& a : freeTdsAdditions(keywords, dataSourceNamesVersion)) {
    keywords.erase(a.replaces);
    keywords.set(a.key, a.value);
  }
}

// FreeTDS reads a login timeout of its own from Timeout=; the attribute the
// provider sets would override it, so it becomes the attribute (and stays in
// the string), unless the string names one of ours.
void adoptFreeTdsTimeout(const std::optional<Text>& own, bool ownLoginTimeout, OdbcTarget& target) {
  if (own && !ownLoginTimeout) target.loginTimeoutSeconds = parseSeconds(u"Timeout", *own);
}

// The driver a string connects through: its Driver=, else its data
// source's, named (DSN=) or a file (FileDSN=); empty when none says.
Text driverOf(const std::optional<Text>& driver, const std::optional<Text>& dsn, const std::optional<Text>& fileDsn,
              const DataSources& sources, bool& dsnNamesVersion) {
  dsnNamesVersion = false;
  if (driver) return trimSpaces(*driver);
  std::optional<DataSourceInfo> info;
  if (dsn && sources.named) {
    info = sources.named(trimSpaces(*dsn));
  } else if (fileDsn && sources.files) {
    info = sources.files(trimSpaces(*fileDsn));
  }
  if (!info) return {};
  dsnNamesVersion = info->namesTdsVersion;
  return info->driver;
}

// A value as a plain string's text writes it, each secret masked: the whole
// value of a secret key, and those inside a value that is a connection
// string itself, which is then written again in the same quotes or braces.
Text shownValue(TextView key, const Text& value, TextView written) {
  if (ConnectionString::isSecretKey(key)) return u"***";
  Text masked = redactKeyValueSecrets(value);
  if (masked == value) return Text(written);
  const char16_t open = written.empty() ? u'\0' : written.front();
  if (open != u'{' && open != u'"' && open != u'\'') return masked;
  const char16_t close = open == u'{' ? u'}' : open;
  Text out(1, open);
  for (char16_t c : masked) {
    out += c;
    if (c == close) out += c;
  }
  return out + close;
}

// A plain string as it goes to the driver manager, blanks and braces and
// all, with only its secrets masked: a blank a driver reads as part of a
// name is there to see beside the driver's error.
Text shownAsWritten(TextView text) {
  const ConnectionString cs = ConnectionString::parse(text);
  const Text& original = cs.original();
  Text out;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < cs.pairs().size(); ++i) {
    const TextView value = cs.writtenValue(i);
    const auto at = static_cast<std::size_t>(value.data() - original.data());
    out.append(original, copied, at - copied);
    out += shownValue(cs.pairs()[i].first, cs.pairs()[i].second, value);
    copied = at + value.size();
  }
  out.append(original, copied);
  return out;
}

OdbcTarget mapMsdasqlString(const ConnectionString& cs, const DataSources& sources) {
  OdbcTarget target;
  KeywordList keywords;
  bool ownLoginTimeout = false;
  auto add = [&](TextView key, const Text& value) {
    ownLoginTimeout = ownLoginTimeout || isLoginTimeoutKey(key);
    if (takeTimeout(key, value, target)) return;
    const KeywordRule* rule = findIn(kMsdasqlRules, trimSpaces(key));
    if (!rule) rule = findIn(kOleDbOnlyRules, trimSpaces(key));
    if (!rule) {
      keywords.set(trimSpaces(key), value);
    } else if (rule->rule == Rule::Keep) {
      keywords.set(rule->odbc, value);
    }
  };
  for (const auto& [key, value] : cs.pairs()) {
    const KeywordRule* rule = findIn(kMsdasqlRules, trimSpaces(key));
    if (rule && rule->rule == Rule::ExtendedProperties) {
      const ConnectionString odbcString = ConnectionString::parse(value);
      for (const auto& [k, v] : odbcString.pairs()) add(k, v);
    } else {
      add(key, value);
    }
  }
  bool dsnVersion = false;
  const Text driver =
      driverOf(keywords.get({u"Driver"}), keywords.get({u"DSN"}), keywords.get({u"FileDSN"}), sources, dsnVersion);
  if (isFreeTdsDriver(driver)) {
    adoptFreeTdsTimeout(keywords.get({u"Timeout"}), ownLoginTimeout, target);
    giveFreeTdsAdditions(keywords, dsnVersion);
  }
  target.fileDataSource = keywords.get({u"FileDSN"}).has_value();
  target.connectionString = keywords.render(quotingFor(driver, target.fileDataSource));
  target.shown = keywords.shown();
  return target;
}

OdbcTarget plainOdbcString(const ConnectionString& cs, const DataSources& sources) {
  OdbcTarget target;
  bool dsnVersion = false;
  const Text driver = driverOf(cs.get({u"Driver"}), cs.get({u"DSN"}), cs.get({u"FileDSN"}), sources, dsnVersion);
  const bool freeTds = isFreeTdsDriver(driver);
  target.fileDataSource = cs.has({u"FileDSN"});
  const bool rewritten = target.fileDataSource && kFileDataSourceRewritten;

  // The string goes as written but for our timeouts, which no driver reads
  // and which are taken out: each other value as the client wrote it, since
  // a driver reads quotes and braces its own way, its key and value without
  // the blanks around them, which drivers read as part of the name.
  Text& written = target.connectionString;
  bool asWritten = true;
  bool ownLoginTimeout = false;
  for (std::size_t i = 0; i < cs.pairs().size(); ++i) {
    const auto& [key, value] = cs.pairs()[i];
    ownLoginTimeout = ownLoginTimeout || isLoginTimeoutKey(key);
    if (takeTimeout(key, value, target)) {
      asWritten = false;
      continue;
    }
    // Written in ODBC's braces, "}}" for a brace: what follows the "};"
    // would log in as another user.
    if (freeTds && freeTdsCutsShort(value)) refuseForFreeTds(key);
    if (rewritten && !fileDataSourcePasses(key, value)) refuseForFileDataSource(key);
    if (!written.empty()) written += u';';
    written += key + u"=" + Text(cs.writtenValue(i));
  }
  if (asWritten) written = cs.original();

  if (freeTds) {
    adoptFreeTdsTimeout(cs.get({u"Timeout"}), ownLoginTimeout, target);
    // After the client's own keys, where the last value of a key is the one
    // FreeTDS takes.
    for (const FreeTdsAddition& a : freeTdsAdditions(cs, dsnVersion)) {
      trimEnd(written);
      if (!written.empty() && written.back() != u';') written += u';';
      written += Text(a.key) + u"=" + a.value;
    }
    endForDriver(written, Quoting::FreeTds);
  }
  target.shown = shownAsWritten(written);
  return target;
}

// "host,port" (with Microsoft's "tcp:" in front, which FreeTDS does not
// read) as FreeTDS wants it: the host, and the port on its own.
void splitPortForFreeTds(KeywordList& keywords) {
  std::optional<Text> server = keywords.get({u"Server"});
  if (!server) return;
  Text host = trimSpaces(*server);
  if (startsWithIgnoreCase(host, u"tcp:")) host = trimSpaces(TextView(host).substr(4));
  const std::size_t comma = host.rfind(u',');
  if (comma != Text::npos) {
    const Text port = trimSpaces(TextView(host).substr(comma + 1));
    const bool digits = !port.empty() && std::all_of(port.begin(), port.end(), [](char16_t c) {
      return c >= u'0' && c <= u'9';
    });
    if (digits && !keywords.get({u"Port"})) {
      keywords.set(u"Port", port);
      host = trimSpaces(TextView(host).substr(0, comma));
    }
  }
  keywords.set(u"Server", host);
}

#ifdef _WIN32
using ProfileChar = wchar_t;
std::basic_string<ProfileChar> profileText(TextView t) { return std::basic_string<ProfileChar>(t.begin(), t.end()); }
Text fromProfile(const ProfileChar* s, int n) { return Text(s, s + n); }
int readProfile(const ProfileChar* section, const ProfileChar* entry, ProfileChar* out, int size, bool drivers) {
  return SQLGetPrivateProfileStringW(section, entry, L"", out, size, drivers ? L"odbcinst.ini" : L"odbc.ini");
}
#else
using ProfileChar = char;
std::string profileText(TextView t) { return toUtf8(t); }
Text fromProfile(const ProfileChar* s, int n) { return fromUtf8(std::string_view(s, static_cast<std::size_t>(n))); }
int readProfile(const ProfileChar* section, const ProfileChar* entry, ProfileChar* out, int size, bool drivers) {
  return SQLGetPrivateProfileString(section, entry, "", out, size, drivers ? "odbcinst.ini" : "odbc.ini");
}
#endif

Text profileValue(TextView section, const ProfileChar* entry, bool drivers) {
  ProfileChar buffer[1024] = {};
  const auto name = profileText(section);
  int n = readProfile(name.c_str(), entry, buffer, static_cast<int>(std::size(buffer)), drivers);
  if (n <= 0) return {};
  n = std::min(n, static_cast<int>(std::size(buffer)) - 1);
  return trimSpaces(fromProfile(buffer, n));
}

// A key of a file data source's [ODBC] section, read by the driver manager,
// which finds the file as its connect does (a bare name in its FileDSN
// folder, ".dsn" added).
Text fileDataSourceValue(TextView path, const ProfileChar* entry) {
  ProfileChar buffer[1024] = {};
  WORD n = 0;
  const auto file = profileText(path);
#ifdef _WIN32
  if (!SQLReadFileDSNW(file.c_str(), L"ODBC", entry, buffer, static_cast<WORD>(std::size(buffer)), &n)) return {};
#else
  if (!SQLReadFileDSN(file.c_str(), "ODBC", entry, buffer, static_cast<WORD>(std::size(buffer)), &n)) return {};
#endif
  buffer[std::size(buffer) - 1] = 0;
  return trimSpaces(fromProfile(buffer, static_cast<int>(std::char_traits<ProfileChar>::length(buffer))));
}

#ifdef _WIN32
const ProfileChar* const kDriverKey = L"Driver";
const ProfileChar* const kTdsVersionKeys[] = {L"TDS_Version", L"TDS Version"};
#else
const ProfileChar* const kDriverKey = "Driver";
const ProfileChar* const kTdsVersionKeys[] = {"TDS_Version", "TDS Version"};
#endif

// What a data source's settings, read by `value`, say of its driver.
template <class Read>
std::optional<DataSourceInfo> dataSourceInfo(Read value) {
  DataSourceInfo info;
  info.driver = value(kDriverKey);
  if (info.driver.empty()) return std::nullopt;
  // A data source names its driver by the name registered in
  // odbcinst.ini or by the library's path; the path tells FreeTDS apart
  // whatever the name.
  const Text library = profileValue(info.driver, kDriverKey, true);
  if (!library.empty() && isFreeTdsDriver(library)) info.driver = library;
  for (const ProfileChar* key : kTdsVersionKeys) {
    const Text version = value(key);
    info.namesTdsVersion = info.namesTdsVersion || (!version.empty() && namesTdsVersion(version));
  }
  return info;
}

}  // namespace

std::optional<DataSourceInfo> configuredDataSource(TextView dsn) {
  if (dsn.empty()) return std::nullopt;
  return dataSourceInfo([&](const ProfileChar* key) { return profileValue(dsn, key, false); });
}

std::optional<DataSourceInfo> fileDataSource(TextView path) {
  if (path.empty()) return std::nullopt;
  return dataSourceInfo([&](const ProfileChar* key) { return fileDataSourceValue(path, key); });
}

bool isSqlServerOleDbProvider(TextView provider) {
  Text p = trimSpaces(provider);
  for (auto name : kSqlServerProviders) {
    if (startsWithIgnoreCase(p, name)) return true;
  }
  return false;
}

bool isOdbcOleDbProvider(TextView provider) {
  Text p = trimSpaces(provider);
  return equalsIgnoreCase(p, u"MSDASQL") || startsWithIgnoreCase(p, u"MSDASQL.");
}

bool isFreeTdsDriver(TextView driver) {
  if (containsIgnoreCase(driver, u"freetds") || containsIgnoreCase(driver, u"tdsodbc")) return true;
  // A name registered for FreeTDS's library under another name.
  if (driver.empty() || containsIgnoreCase(driver, u"/") || containsIgnoreCase(driver, u"\\")) return false;
#ifdef _WIN32
  const Text library = profileValue(driver, L"Driver", true);
#else
  const Text library = profileValue(driver, "Driver", true);
#endif
  return containsIgnoreCase(library, u"tdsodbc") || containsIgnoreCase(library, u"freetds");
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
  keywords.set(u"Driver", Text(defaultDriver));
  bool integrated = false;
  for (const auto& [key, value] : cs.pairs()) {
    if (takeTimeout(key, value, target)) continue;
    const KeywordRule* rule = findIn(kSqlServerRules, trimSpaces(key));
    if (!rule) rule = findIn(kOleDbOnlyRules, trimSpaces(key));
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
        if (!trimSpaces(value).empty()) keywords.set(u"Driver", trimSpaces(value));
        break;
      case Rule::LoginTimeout:
        target.loginTimeoutSeconds = parseSeconds(key, value);
        break;
      case Rule::CommandTimeout:
      case Rule::ExtendedProperties:
      case Rule::Drop:
        break;
    }
  }
  if (integrated) {
    // Windows authentication ignores a user name and password, as the OLE
    // DB providers do; keeping them would make some drivers try both.
    keywords.erase(u"UID");
    keywords.erase(u"PWD");
    keywords.set(u"Trusted_Connection", u"Yes");
  }
  if (isFreeTdsDriver(*keywords.get({u"Driver"}))) {
    splitPortForFreeTds(keywords);
    giveFreeTdsAdditions(keywords, false);
    // The wide functions carry text as UTF-16 either way; the client
    // character set decides what becomes of varchar text on the way.
    if (!keywords.get({u"ClientCharset", u"Client Charset"})) keywords.set(u"ClientCharset", u"UTF-8");
  }
  const Text driver = *keywords.get({u"Driver"});
  target.fileDataSource = keywords.get({u"FileDSN"}).has_value();
  target.connectionString = keywords.render(quotingFor(driver, target.fileDataSource));
  target.shown = keywords.shown();
  return target;
}

OdbcTarget odbcTargetFor(const ConnectionString& cs, const DataSources& sources) {
  std::optional<Text> provider = cs.get({u"Provider"});
  if (provider && isSqlServerOleDbProvider(*provider)) return mapOleDbString(cs, kPlatformDriver);
  if (provider && isOdbcOleDbProvider(*provider)) return mapMsdasqlString(cs, sources);
  return plainOdbcString(cs, sources);
}

}  // namespace quillmere::db::odbc
