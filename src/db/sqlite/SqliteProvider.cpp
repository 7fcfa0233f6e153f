// Opening the embedded database and sending it commands.
//
// The connection string names the file ("Data Source", a path, ":memory:"
// or a "file:" URI) and may say "Mode=ReadOnly". A plain path that does not
// exist is refused unless the string says "Create=Yes": SQLite would
// otherwise create an empty database, and a mistyped path would then look
// like a database without any procedures. A file on a network filesystem
// is refused unless the string says "Mode=ReadOnly" (NetworkFileSystem.h).
// Every connection waits for a lock another connection holds, five seconds
// unless "Busy Timeout" gives another wait in milliseconds (0 fails at
// once), enforces foreign keys, and takes the settings of SqliteProvider.h
// (the file mapped into memory, no SQLite mutex). A read-write open brings
// a database made by an earlier release up to this one (Upgrade.h).
//
// A command is either a procedure call, run by the procedure host, or plain
// SQL, adapted (SqlDialect.h) and run as it stands. Both are prepared once
// per connection: procedures by name, plain SQL by its text in a bounded
// cache. Values come back by their stored type: an integer as Int32 when it
// fits and Int64 otherwise, a real as Double, text as Text (exactly as
// stored, TextCodec.h), NULL as Null, and a blob, which no Variant type
// holds, as its bytes in upper-case hexadecimal text, as SQLite's hex()
// writes them.
#include "db/sqlite/SqliteProvider.h"

#include <filesystem>
#include <limits>
#include <list>
#include <unordered_map>

#include "db/ConnectionString.h"
#include "db/sqlite/NetworkFileSystem.h"
#include "db/sqlite/SqlDialect.h"
#include "db/sqlite/TextCodec.h"
#include "db/sqlite/Upgrade.h"
#include "quillmere/Error.h"

namespace quillmere::db {
namespace sqlite {
namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr std::size_t kSqlCacheSize = 64;

[[noreturn]] void openFailure(Text msg) { throw Error(kErrProviderFailure, kSqliteSource, std::move(msg)); }

bool isYes(const std::optional<Text>& v) {
  return v && (equalsIgnoreCase(*v, u"Yes") || equalsIgnoreCase(*v, u"True") || *v == u"1");
}

// Many writers on one file, or a long report, can need longer than the
// default; a host that would rather fail fast can ask for less.
int busyTimeoutMs(const ConnectionString& cs) {
  const std::optional<Text> given = cs.get({u"Busy Timeout", u"BusyTimeout"});
  if (!given) return kBusyTimeoutMs;
  long long ms = 0;
  bool digits = !given->empty() && given->size() <= 10;
  for (char16_t c : *given) {
    if (c < u'0' || c > u'9') digits = false;
    else ms = ms * 10 + (c - u'0');
  }
  if (!digits || ms > std::numeric_limits<int>::max()) {
    openFailure(u"Busy Timeout must be a whole number of milliseconds: '" + *given + u"'");
  }
  return static_cast<int>(ms);
}

std::filesystem::path pathOf(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }

// The file a Data Source names: a path, or a "file:" URI's path (its
// authority and query dropped); none for an in-memory database.
std::optional<std::filesystem::path> fileOf(const Text& source) {
  if (source == u":memory:") return std::nullopt;
  if (!startsWithIgnoreCase(source, u"file:")) return pathOf(toDbUtf8(source));
  TextView rest = TextView(source).substr(5);
  rest = rest.substr(0, std::min(rest.find(u'?'), rest.find(u'#')));
  if (rest.starts_with(u"//")) {
    const std::size_t slash = rest.find(u'/', 2);
    rest = slash == TextView::npos ? TextView() : rest.substr(slash);
  }
  if (rest.empty() || rest == u":memory:" || source.find(u"mode=memory") != Text::npos) return std::nullopt;
  return pathOf(toDbUtf8(rest));
}

// Workstations that open one file on a share can corrupt it; reading alone
// is safe.
void refuseNetworkFileSystem(const Text& source) {
  const auto file = fileOf(source);
  if (!file) return;
  const std::string network = networkFileSystemOf(*file);
  if (network.empty()) return;
  openFailure(u"The SQLite database " + source + u" is on a network filesystem (" + fromUtf8(network) +
              u"). An embedded database serves one machine: use SQL Server for several workstations, or "
              u"open the file with Mode=ReadOnly.");
}

void applyConnectionSettings(sqlite3* db, bool writable) {
  sqlite3_exec(db, kConnectionPragmas, nullptr, nullptr, nullptr);
  if (writable) upgradeDatabase(db);
}

class SqliteProvider final : public Provider {
 public:
  explicit SqliteProvider(std::unique_ptr<Database> db) : db_(std::move(db)), host_(*db_) {}
  ~SqliteProvider() override {
    // Statements go before the connection they belong to.
    sql_.clear();
    lru_.clear();
  }

  ResultPtr execute(TextView commandText) override {
    if (parseCommand(commandText, call_) == CommandKind::Call) return host_.call(call_.view());
    Batch& batch = plainSql(commandText);
    if (db_->readSnapshotWanted()) {
      if (batch.readOnly()) {
        db_->enterReadSnapshot();
      } else {
        db_->leaveReadSnapshot();
      }
    }
    return db_->run(batch, nullptr, {});
  }

  // A built call's parts are what reading its text would give.
  ResultPtr call(const CommandText& command) override {
    if (!command.hasPlainParts()) return execute(command.str());
    return host_.call(command.parts());
  }

  void beginReadSnapshot() override { db_->wantReadSnapshot(true); }
  void endReadSnapshot() noexcept override { db_->wantReadSnapshot(false); }

 private:
  using Lru = std::list<Text>;
  struct Cached {
    Batch batch;
    Lru::iterator use;
  };

  using Map = std::unordered_map<Text, Cached>;
  using Entry = Map::value_type;  // stays where it is while the map grows

  // The two texts sent last are compared before the text is hashed: a
  // member that reads switches sends the same few queries over and over.
  Batch& plainSql(TextView commandText) {
    for (Entry* r : recent_) {
      if (r && sameUnits(r->first, commandText)) return use(*r);
    }
    return cachedSql(commandText);
  }

  [[gnu::noinline]] Batch& cachedSql(TextView commandText) {
    key_.assign(commandText);
    auto it = sql_.find(key_);
    if (it != sql_.end()) return use(*it);
    if (sql_.size() >= kSqlCacheSize) {
      for (Entry*& r : recent_)
        if (r && r->first == lru_.back()) r = nullptr;
      sql_.erase(lru_.back());
      lru_.pop_back();
    }
    lru_.push_front(key_);
    Entry& e = *sql_.try_emplace(key_).first;
    e.second.use = lru_.begin();
    db_->compile(adaptSql(commandText), e.second.batch);
    return use(e);
  }

  Batch& use(Entry& e) {
    lru_.splice(lru_.begin(), lru_, e.second.use);
    if (recent_[0] != &e) {
      recent_[1] = recent_[0];
      recent_[0] = &e;
    }
    return e.second.batch;
  }

  std::unique_ptr<Database> db_;
  ProcedureHost host_;
  ParsedCall call_;
  Text key_;
  Lru lru_;
  Map sql_;
  Entry* recent_[2] = {nullptr, nullptr};
};

}  // namespace
}  // namespace sqlite

std::unique_ptr<Provider> openSqliteProvider(const ConnectionString& cs) {
  using namespace sqlite;
  const std::optional<Text> source = cs.get({u"Data Source", u"DataSource"});
  if (!source || source->empty()) openFailure(u"The connection string names no Data Source for the SQLite database");

  int flags = SQLITE_OPEN_READWRITE | kConnectionOpenFlags;
  if (const auto mode = cs.get({u"Mode"})) {
    if (equalsIgnoreCase(*mode, u"ReadOnly") || equalsIgnoreCase(*mode, u"Read")) {
      flags = SQLITE_OPEN_READONLY | kConnectionOpenFlags;
    } else if (!equalsIgnoreCase(*mode, u"ReadWrite")) {
      openFailure(u"Unknown Mode '" + *mode + u"' for the SQLite database (ReadOnly or ReadWrite)");
    }
  }
  const int busyTimeout = busyTimeoutMs(cs);
  const bool create = isYes(cs.get({u"Create"}));
  const bool readOnly = (flags & SQLITE_OPEN_READONLY) != 0;
  const std::string path = toDbUtf8(*source);
  if (startsWithIgnoreCase(*source, u"file:")) {
    flags |= SQLITE_OPEN_URI;
    // A URI that gives its own mode= decides for itself; SQLite refuses a
    // URI mode wider than the flags.
    if (!readOnly && (create || source->find(u"mode=") != Text::npos)) flags |= SQLITE_OPEN_CREATE;
  } else if (*source == u":memory:" || (create && !readOnly)) {
    flags |= SQLITE_OPEN_CREATE;
  } else {
    std::error_code ec;
    if (!std::filesystem::exists(pathOf(path), ec)) {
      openFailure(u"SQLite database file not found: " + *source +
                  (readOnly ? Text() : Text(u" (Create=Yes creates a new database)")));
    }
  }

  if (!readOnly) refuseNetworkFileSystem(*source);

  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> handle(raw, sqlite3_close_v2);
  auto refuse = [&] {
    openFailure(u"Cannot open the SQLite database " + *source + u": " +
                fromDbUtf8(raw ? sqlite3_errmsg(raw) : "out of memory"));
  };
  if (rc != SQLITE_OK) refuse();
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, busyTimeout);

  // Reading the schema here makes a file that is not a database fail the
  // open rather than the first command.
  if (sqlite3_exec(raw, "PRAGMA foreign_keys = ON; SELECT count(*) FROM sqlite_schema", nullptr, nullptr,
                   nullptr) != SQLITE_OK) {
    refuse();
  }
  applyConnectionSettings(raw, sqlite3_db_readonly(raw, "main") == 0);
  bool utf16 = false;
  {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(raw, "PRAGMA encoding", -1, &s, nullptr) != SQLITE_OK) refuse();
    if (sqlite3_step(s) == SQLITE_ROW) {
      utf16 = std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) != "UTF-8";
    }
    sqlite3_finalize(s);
  }
  auto db = std::make_unique<Database>(handle.release(), utf16);
  registerFunctions(*db);
  return std::make_unique<SqliteProvider>(std::move(db));
}

}  // namespace quillmere::db
