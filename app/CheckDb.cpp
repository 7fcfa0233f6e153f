// check-db and database-doc: thin over the library's check and document
// (quillmere/DatabaseCheck.h, quillmere/DatabaseContract.h), so that what
// the host reports is what any program using the library gets.
#include "CheckDb.h"

#include <fstream>
#include <iostream>

#include "quillmere/DatabaseCheck.h"
#include "quillmere/DatabaseContract.h"

namespace quillmere::cli {

namespace {

constexpr int kExitHolds = 0;
constexpr int kExitFails = 1;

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
         ", \"notRun\": " + std::to_string(report.count(ItemStatus::NotRun)) + "},\n  \"holds\": " +
         (report.holds() ? "true" : "false") + "\n}\n";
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
  const contract::CheckReport report = contract::checkDatabase(fromUtf8(connection), options);
  std::cout << (s.json ? reportJson(report) : report.text());
  return report.holds() ? kExitHolds : kExitFails;
}

int databaseDoc(const Args& a, Session&, Output& out) {
  const std::string doc = contract::databaseDocument();
  if (a.positionalCount() == 0) {
    std::cout << doc;
    return 0;
  }
  std::ofstream file(a.positional(0), std::ios::binary);
  file << doc;
  if (!file.flush()) throw UsageError("cannot write " + a.positional(0));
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
                "quillmere check-db\nquillmere check-db --no-writes --json"},
               false, checkDb});
  c.push_back({{"database-doc", "Write what a database must provide (docs/database.md) to PATH or the output",
                {"PATH"}, 0, {}, "quillmere database-doc database.md"},
               false, databaseDoc});
}

}  // namespace quillmere::cli
