// TdsServer: a stand-in for SQL Server that speaks TDS 7.1 to 7.4 on
// 127.0.0.1, for tests that drive the real FreeTDS driver under unixODBC.
//
// A test double, not a product: it answers pre-login without encryption,
// accepts any login (unless told to refuse it), and runs every SQL batch
// through the component's own embedded procedure host on an SQLite
// Inventory database, so a member's command text reaches the same procedure
// body it would reach on the embedded provider, only over the wire. The
// answer is typed as a real Inventory database declares its columns
// (ColumnTypes.h): money arrives as money, a date as datetime.
//
// Per test, a script changes what the server does: canned answers for a
// batch text (several results, row counts, an error after a result), and
// faults (a refused login, a stall at a chosen point, a connection dropped
// in the middle of a result). Every wait is bounded: a stall ends after its
// seconds or when the server stops, whichever comes first, and the
// destructor stops the listener and every connection and joins them.
//
// ---------------------------------------------------------------------------
// Fixture API for timeout tests (stable; other test programs may build on
// it):
//
//   quillmere::test::tds::TdsServer server(databasePath);
//   server.stallBeforePrelogin(5);   // accept TCP, answer nothing for 5 s
//   server.stallAfterLogin(5);       // log in, then 5 s before LOGINACK
//   server.stallInBatch(5);          // every batch waits 5 s (attention ends it)
//   server.answer(u"Inventory.dbo.Drug_Info", Answer().stall(5).host(), false, 1);
//                                    // one command waits 5 s, then runs
//   server.odbcString("7.4")         // Driver={FreeTDS};Server=127.0.0.1;Port=...
//   server.port()
//   TdsServer(databasePath, port)    // after the first is destroyed: a restart
//
// Tests under tests/tds/ (the test_tds program) get the FreeTDS driver
// registered by FreeTdsEnvironment.cpp and a served demo database from
// TdsFixture.h. Another test program links the CMake target
// quillmere_tds_server and adds tests/tds/FreeTdsEnvironment.cpp to its
// sources.
// ---------------------------------------------------------------------------
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ColumnTypes.h"
#include "quillmere/Text.h"
#include "quillmere/Variant.h"

namespace quillmere::test::tds {

// A column of a canned result: its name and the type it is declared with.
struct CannedColumn {
  Text name;
  SqlType type;
};

// One step of a canned answer, in the order the server sends them.
struct AnswerStep {
  enum class Kind { Rows, Count, Message, Host, Drop, Stall };
  Kind kind = Kind::Count;
  std::vector<CannedColumn> columns;        // Rows
  std::vector<std::vector<Variant>> rows;   // Rows
  std::int64_t count = 0;                   // Count
  std::int32_t number = 0;                  // Message
  std::uint8_t state = 1, severity = 16;    // Message: class above 10 is an ERROR token, else INFO
  Text text, procedure;                     // Message
  int dropAfterRows = -1;                   // Rows/Host: close the connection after this many rows
  double seconds = 0;                       // Stall
};

// What the server answers for one batch, built step by step.
class Answer {
 public:
  // A result: column metadata, the rows, a DONE with the row count.
  Answer& rows(std::vector<CannedColumn> columns, std::vector<std::vector<Variant>> rows);
  // A statement without columns that touched `count` rows (an INSERT's
  // count before the select of a procedure).
  Answer& count(std::int64_t count);
  // An ERROR (class above 10) or INFO token, then nothing else of its
  // statement; what follows is the next statement.
  Answer& error(std::int32_t number, std::uint8_t severity, Text text, std::uint8_t state = 1, Text procedure = {});
  Answer& info(std::int32_t number, Text text);
  // The batch run by the procedure host, as without a script.
  Answer& host();
  // The host's result, cut after `rows` rows by closing the connection.
  Answer& hostDroppedAfter(int rows);
  // The connection closed at this point.
  Answer& drop();
  // Nothing sent for this long (an attention from the client ends it).
  Answer& stall(double seconds);

  const std::vector<AnswerStep>& steps() const noexcept { return steps_; }

 private:
  std::vector<AnswerStep> steps_;
};

// What the server saw of one login.
struct LoginRecord {
  std::uint32_t tdsVersion = 0;  // as the client sent it, e.g. 0x74000004
  std::uint32_t packetSize = 0;
  Text hostName, userName, password, appName, serverName, language, database;
};

// The TDS versions of LOGIN7, by their FreeTDS names.
std::uint32_t tdsVersionCode(const std::string& name);  // "7.4" -> 0x74000004
std::string tdsVersionName(std::uint32_t code);          // 0x74000004 -> "7.4"

class TdsServer {
 public:
  // Serves the SQLite Inventory database at databasePath (which must
  // exist). Listens at once on the given port of 127.0.0.1, an ephemeral
  // one when it is 0; a server made on the port of one just destroyed is
  // that server restarted, as clients still connected to it see it.
  explicit TdsServer(std::filesystem::path databasePath, std::uint16_t port = 0);
  ~TdsServer();
  TdsServer(const TdsServer&) = delete;
  TdsServer& operator=(const TdsServer&) = delete;

  std::uint16_t port() const noexcept;
  // "Driver={FreeTDS};Server=127.0.0.1;Port=N;Database=Inventory;UID=sa;PWD=...;TDS_Version=V;ClientCharset=UTF-8"
  // An empty version leaves TDS_Version out (the driver's own choice).
  Text odbcString(const std::string& tdsVersion = "7.4") const;
  static constexpr char16_t kUser[] = u"sa";
  static constexpr char16_t kPassword[] = u"Tds-Test-7x";

  // Faults, from the next connection or batch on. Every stall is bounded by
  // its seconds and by the server's stop.
  void stallBeforePrelogin(double seconds);
  void stallAfterLogin(double seconds);   // login read, no answer yet
  void stallInBatch(double seconds);      // every batch, before its answer; 0 ends it
  // Logins fail with 18456, state 1, class 14, "Login failed for user '<user>'."
  void refuseLogin(bool refuse = true);

  // A canned answer for every batch whose text starts with `prefix` (exact
  // when `exact`); the latest registration wins. `times` limits how many
  // batches it answers (0: all); after that the batch runs as usual.
  void answer(Text prefix, Answer answer, bool exact = false, int times = 0);

  // What the server received and did, for the test's checks.
  std::vector<Text> batches() const;
  std::vector<LoginRecord> logins() const;
  int attentions() const;
  int connections() const;
  // Connections whose thread is still serving.
  int activeConnections() const;

  // The listener's and the sessions' shared state (TdsServer.cpp).
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace quillmere::test::tds
