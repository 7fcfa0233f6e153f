// The embedded test database and its temporary directory.
//
// Set-up failures throw std::runtime_error rather than asserting, so that a
// broken fixture stops the test at the line that built it, whatever the
// test's own assertions are.
#include "support/TestDatabase.h"

#include <sqlite3.h>

#include <random>
#include <stdexcept>
#include <system_error>

namespace quillmere::test {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE procedures(name TEXT PRIMARY KEY COLLATE NOCASE, body TEXT NOT NULL);"
    "CREATE TABLE tbInvSwitch(IDKey TEXT PRIMARY KEY, KeyValue);";

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  throw std::runtime_error("TestDatabase: " + what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

// A prepared statement that is finalized on every path.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail(db, sql);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void bindUtf8(int i, std::string_view v) {
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void bindText(int i, TextView v) {
    sqlite3_bind_text16(stmt_, i, v.data(), static_cast<int>(v.size() * sizeof(char16_t)),
                        SQLITE_TRANSIENT);
  }
  void bind(int i, const Variant& v) {
    switch (v.type()) {
      case VarType::Null:
      case VarType::Empty: sqlite3_bind_null(stmt_, i); break;
      case VarType::Int16: sqlite3_bind_int(stmt_, i, v.int16()); break;
      case VarType::Int32: sqlite3_bind_int(stmt_, i, v.int32()); break;
      case VarType::Int64: sqlite3_bind_int64(stmt_, i, v.int64()); break;
      case VarType::Bool: sqlite3_bind_int(stmt_, i, v.boolean() ? 1 : 0); break;
      case VarType::Double:
      case VarType::Date: sqlite3_bind_double(stmt_, i, v.dbl()); break;
      case VarType::Text: bindText(i, v.text()); break;
      default: throw std::runtime_error("TestDatabase: a switch value of this type cannot be stored");
    }
  }
  void run() {
    if (sqlite3_step(stmt_) != SQLITE_DONE) fail(db_, "step");
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

TempDirectory::TempDirectory() {
  std::random_device rd;
  std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("quillmere-test-" + std::to_string(gen()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = std::move(candidate);
      return;
    }
  }
  throw std::runtime_error("TempDirectory: cannot create a directory under " + base.string());
}

TempDirectory::~TempDirectory() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

TestDatabase::TestDatabase(std::string_view encoding) : path_(dir_.path() / "Inventory.db") {
  if (sqlite3_open_v2(reinterpret_cast<const char*>(path_.u8string().c_str()), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK) {
    std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("TestDatabase: cannot create " + path_.string() + ": " + msg);
  }
  sqlite3_busy_timeout(db_, 5000);
  try {
    exec("PRAGMA encoding = '" + std::string(encoding) + "'");
    exec(kSchema);
  } catch (...) {
    sqlite3_close(db_);
    throw;
  }
}

TestDatabase::~TestDatabase() { sqlite3_close(db_); }

void TestDatabase::exec(std::string_view sqlUtf8) {
  // sqlite3_exec wants a terminated string.
  const std::string sql(sqlUtf8);
  char* err = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    throw std::runtime_error("TestDatabase: " + msg + " in: " + sql);
  }
}

void TestDatabase::exec(TextView sql) { exec(toUtf8(sql)); }

void TestDatabase::procedure(std::string_view name, std::string_view bodyUtf8) {
  Statement st(db_, "INSERT OR REPLACE INTO procedures(name, body) VALUES(?1, ?2)");
  st.bindUtf8(1, name);
  st.bindUtf8(2, bodyUtf8);
  st.run();
}

void TestDatabase::procedure(TextView name, TextView body) {
  Statement st(db_, "INSERT OR REPLACE INTO procedures(name, body) VALUES(?1, ?2)");
  st.bindText(1, name);
  st.bindText(2, body);
  st.run();
}

void TestDatabase::setSwitch(std::string_view key, const Variant& value) {
  Statement st(db_, "INSERT OR REPLACE INTO tbInvSwitch(IDKey, KeyValue) VALUES(?1, ?2)");
  st.bindUtf8(1, key);
  st.bind(2, value);
  st.run();
}

void TestDatabase::setSwitchNull(std::string_view key) { setSwitch(key, Variant::null()); }

Text TestDatabase::connectionString() const {
  return u"Provider=SQLite;Data Source=" + path_.u16string();
}

}  // namespace quillmere::test
