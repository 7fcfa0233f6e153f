// check-db and database-doc: thin over the library's check and document
// (quillmere/DatabaseCheck.h, quillmere/DatabaseContract.h), so that what
// the host reports is what any program using the library gets.
#include "CheckDb.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string_view>
#include <system_error>

#include "Platform.h"
#include "quillmere/DatabaseCheck.h"
#include "quillmere/DatabaseContract.h"
#include "quillmere/Error.h"

namespace quillmere::cli {

namespace {

namespace fs = std::filesystem;

constexpr int kExitHolds = 0;
constexpr int kExitFails = 1;

// The automation runtime's numbers for the two ways a file fails.
constexpr std::int32_t kErrFileExists = 58;
constexpr std::int32_t kErrPathFileAccess = 75;

std::string reportJson(const contract::CheckReport& report) {
  std::string out = "{\n  \"items\": [";
  for (std::size_t k = 0; k < report.items.size(); ++k) {
    const auto& i = report.items[k];
    out += std::string(k ? "," : "") + "\n    {\"item\": " + jsonString(toUtf8(i.name)) +
           ", \"status\": " + jsonString(contract::statusWord(i.status)) +
           ", \"detail\": " + jsonString(toUtf8(i.detail)) + "}";
  }
  using contract::ItemStatus;
  out += "\n  ],\n  \"summary\": {\"items\": " + std::to_string(report.items.size()) +
         ", \"ok\": " + std::to_string(report.count(ItemStatus::Ok)) +
         ", \"failed\": " + std::to_string(report.count(ItemStatus::Failed)) +
         ", \"notRun\": " + std::to_string(report.count(ItemStatus::NotRun)) + "},\n  \"connectionLostAt\": " +
         (report.connectionLostAt.empty() ? std::string("null") : jsonString(toUtf8(report.connectionLostAt))) +
         ",\n  \"checked\": " +
         (report.checked ? "true" : "false") + ",\n  \"holds\": " + (report.holds() ? "true" : "false") + "\n}\n";
  return out;
}

int checkDb(const Args& a, Session& s, Output&) {
  contract::CheckOptions options;
  contract::CheckSamples& samples = options.samples;
  const std::pair<const char*, Text*> sampleOptions[] = {
      {"item", &samples.item},       {"location", &samples.location},
      {"patient", &samples.patient}, {"hosp-num", &samples.hospitalNumber}, {"station", &samples.station},
      {"pending-ref", &samples.pendingReference}, {"pending-item", &samples.pendingItem},
  };
  for (const auto& [name, value] : sampleOptions) {
    if (auto v = a.option(name)) *value = fromUtf8(*v);
  }
  if (a.flag("no-writes")) options.writingCalls = contract::WritingCalls::NotRun;
  const std::string connection = s.connection ? *s.connection : defaultConnection();
  contract::CheckReport report = contract::checkDatabase(fromUtf8(connection), options);
  if (s.json) {
    std::cout << reportJson(report);
  } else {
    // The lines hold what the database answered and the samples sent, on
    // a database not yet trusted: escaped on their way to a terminal.
    for (auto& item : report.items) {
      item.name = fromUtf8(terminalSafe(toUtf8(item.name)));
      item.detail = fromUtf8(terminalSafe(toUtf8(item.detail)));
    }
    std::cout << report.text();
  }
  return report.holds() ? kExitHolds : kExitFails;
}

[[noreturn]] void cannotWrite(const std::string& path, const std::string& why) {
  throw Error(kErrPathFileAccess, kRuntimeSource, fromUtf8("Cannot write " + path + ": " + why));
}

std::string lastReason() {
  return errno != 0 ? std::generic_category().message(errno) : std::string("the write failed");
}

bool isSqliteDatabase(const fs::path& file) {
  constexpr std::string_view kHeader("SQLite format 3\0", 16);
  char head[kHeader.size()] = {};
  std::ifstream in(file, std::ios::binary);
  return in.read(head, sizeof head) && std::string_view(head, sizeof head) == kHeader;
}

void writeTo(const fs::path& file, const std::string& path, const std::string& text) {
  errno = 0;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) cannotWrite(path, lastReason());
  out << text;
  out.close();
  if (!out) cannotWrite(path, lastReason());
}

// The document's path is typed next to the database's, one slip away: a
// database there is refused, not overwritten. A file is replaced whole once
// the new one is written beside it, so a failure halfway (a full disk)
// leaves the old document as it was; a device or a pipe has no file to
// replace and is written to as it is.
void writeDocument(const std::string& path, const std::string& doc) {
  if (path.empty()) throw UsageError("PATH is empty");
  fs::path target = pathOf(path);
  std::error_code ec;
  const fs::file_status status = fs::status(target, ec);
  if (fs::is_directory(status)) cannotWrite(path, "it is a directory");
  const bool exists = fs::exists(status);
  if (exists && isSqliteDatabase(target)) {
    throw Error(kErrFileExists, kRuntimeSource,
                fromUtf8("The file " + path + " is an SQLite database and was left as it is: database-doc " +
                         "writes a Markdown document, give it another path"));
  }
  if (exists && !fs::is_regular_file(status)) {
    writeTo(target, path, doc);
    return;
  }
  // Through a link, the file it names is the one replaced; the link stays.
  if (exists && fs::is_symlink(fs::symlink_status(target, ec))) {
    if (fs::path named = fs::canonical(target, ec); !ec) target = named;
  }
  // A file that may not be written stays so, though its directory would
  // let it be replaced. Opened to append, it is not changed.
  errno = 0;
  if (exists && !std::ofstream(target, std::ios::binary | std::ios::app)) cannotWrite(path, lastReason());
  const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (!fs::is_directory(directory, ec)) {
    cannotWrite(path, "no such directory " + utf8Of(directory));
  }
  std::random_device random;
  const fs::path part = fs::path(target).concat(".writing-" + std::to_string(random()));
  try {
    writeTo(part, path, doc);
    if (exists) fs::permissions(part, fs::status(target, ec).permissions(), ec);
    fs::rename(part, target);
  } catch (const fs::filesystem_error& e) {
    fs::remove(part, ec);
    cannotWrite(path, e.code().message());
  } catch (...) {
    fs::remove(part, ec);
    throw;
  }
}

int databaseDoc(const Args& a, Session&, Output& out) {
  const std::string doc = contract::databaseDocument();
  if (a.positionalCount() == 0) {
    std::cout << doc;
    return 0;
  }
  writeDocument(a.positional(0), doc);
  out.message("Wrote " + a.positional(0));
  return 0;
}

}  // namespace

void addDatabaseCommands(std::vector<Command>& c) {
  c.push_back({{"check-db", "Check that a database holds every procedure, column and table the component needs",
                {}, 0,
                {{"item", "ITEM", "sample item code (default AMX500)"},
                 {"location", "CODE", "sample stock location holding the items (default 20)"},
                 {"patient", "IDNUM", "sample patient identification number (default 260101)"},
                 {"hosp-num", "HOSPNUM", "the sample patient's hospital number (default 0004512)"},
                 {"station", "STATION", "sample requesting station (default NS3)"},
                 {"pending-ref", "REFNUM", "reference number of a pending request (default RF-7001)"},
                 {"pending-item", "ITEM", "an item pending on it (default CTX1G)"},
                 {"no-writes", "", "do not send the writing procedures (a database that cannot roll back)"}},
                "quillmere check-db\nquillmere check-db --no-writes --json",
                "Exits with 0 only when no item fails; items not run (--no-writes) are not known to hold.\n"
                "A call that takes an argument from an answer that failed is not run, and counted apart;\n"
                "a connection that does not open checks nothing, and one lost on the way leaves every item\n"
                "after it not run, unsent: both are no verdict on the database (\"checked\": false) and\n"
                "exit with 1."},
               false, checkDb});
  c.push_back({{"database-doc", "Write what a database must provide (docs/database.md) to PATH or the output",
                {"PATH"}, 0, {}, "quillmere database-doc database.md",
                "An SQLite database at PATH is refused. An existing file is replaced only once the\n"
                "whole document is written, so a failed write leaves it as it was."},
               false, databaseDoc});
}

}  // namespace quillmere::cli
