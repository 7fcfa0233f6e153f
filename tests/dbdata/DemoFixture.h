// A fresh demo Inventory database per test, reached the way the component
// reaches it: through a Connection of the platform layer and the embedded
// provider, with the component's own command texts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/CommandText.h"
#include "quillmere/Connection.h"
#include "quillmere/DemoDatabase.h"
#include "quillmere/Error.h"
#include "quillmere/Recordset.h"
#include "quillmere/Text.h"
#include "quillmere/Variant.h"
#include "support/Printers.h"
#include "support/TestDatabase.h"

namespace quillmere::test {

// An answer read out completely: column names and the rows' values.
struct Answer {
  std::vector<Text> columns;
  std::vector<std::vector<Variant>> rows;

  const Variant& at(std::size_t row, TextView column) const {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (equalsIgnoreCase(columns[c], column)) return rows.at(row).at(c);
    }
    throw std::out_of_range("no column " + u8(column));
  }
};

class DemoDatabaseTest : public ::testing::Test {
 protected:
  DemoDatabaseTest() : path_(dir_.path() / "Inventory.db") {
    createDemoDatabase(pathUtf8());
    conn_ = connect();
  }

  std::string pathUtf8() const {
    std::u8string s = path_.u8string();
    return std::string(s.begin(), s.end());
  }

  Text connectionString() const { return u"Provider=SQLite;Data Source=" + fromUtf8(pathUtf8()); }

  // Another connection to the same database, as another thread would open.
  RefPtr<Connection> connect() const {
    auto conn = makeRef<Connection>();
    conn->Open(connectionString());
    return conn;
  }

  // A lookup as the component opens it: client-side, read-only.
  Answer query(const Text& command) { return query(*conn_, command); }
  static Answer query(Connection& conn, const Text& command) {
    auto rs = makeRef<Recordset>();
    rs->setCursorLocation(adUseClient);
    rs->Open(command, &conn, adOpenDynamic, adLockReadOnly);
    Answer answer;
    if (rs->State() != adStateOpen) return answer;
    for (std::int32_t c = 0; c < rs->fieldCount(); ++c) answer.columns.push_back(rs->fieldName(c));
    for (; !rs->isEOF(); rs->MoveNext()) {
      std::vector<Variant> row;
      for (std::int32_t c = 0; c < rs->fieldCount(); ++c) row.push_back(rs->value(c));
      answer.rows.push_back(std::move(row));
    }
    return answer;
  }

  // A posting as the component sends it: the rows, if any, go unread.
  void post(const Text& command) { conn_->Execute(command); }

  // The error of a command that must fail.
  Error refusal(const Text& command) {
    try {
      conn_->Execute(command);
    } catch (const Error& e) {
      return e;
    }
    ADD_FAILURE() << "accepted: " << u8(command);
    return Error(0, {}, {});
  }

  Variant scalar(const Text& sql) {
    Answer a = query(sql);
    if (a.rows.size() != 1 || a.columns.size() != 1) throw std::runtime_error("not one value: " + u8(sql));
    return a.rows[0][0];
  }

  TempDirectory dir_;
  std::filesystem::path path_;
  RefPtr<Connection> conn_;
};

inline db::CommandText call(TextView procedure) { return db::CommandText(procedure); }

}  // namespace quillmere::test
