// SPDX-License-Identifier: MIT
//
// DatabaseCheck: does a database hold what the component needs of it?
//
// The check connects as a client would and sends every command of the
// contract (DatabaseContract.h) exactly as the classes send it, with sample
// arguments: the switch query, each lookup (its columns present, each value
// of the first row converting to its type), the counter row, each list, and
// each writing procedure. It changes nothing: reading calls run as they are,
// and a writing call runs inside a transaction that is rolled back at once,
// or is not run at all where the caller says the database cannot roll back.
// (Opening an embedded database of an earlier release read-write brings it
// up to date, as any connection's open does; a read-only connection string
// and WritingCalls::NotRun check it as it stands.)
#pragma once

#include "quillmere/Export.h"

#include <cstddef>
#include <string>
#include <vector>

#include "quillmere/Text.h"

namespace quillmere {

class Connection;

namespace contract {

// The values the calls are made with; the defaults are the demo
// database's. The generic number and the item classification come from
// the item's own row.
struct CheckSamples {
  Text item = u"AMX500";
  Text location = u"20";
  Text patient = u"260101";
  Text hospitalNumber = u"0004512";    // the patient's hospital number
  Text station = u"NS3";
  Text pendingReference = u"RF-7001";  // a reference number with a request pending
  Text pendingItem = u"CTX1G";         // an item pending on it for the patient at the station, stocked at the location
};

enum class WritingCalls {
  RollBack,  // run each inside BEGIN TRANSACTION .. ROLLBACK TRANSACTION
  NotRun,    // reported as not run: for a database that cannot roll back
};

struct CheckOptions {
  CheckSamples samples;
  WritingCalls writingCalls = WritingCalls::RollBack;
};

// A call that was never made is not run: a writing call left unsent, or
// one that takes its arguments from an earlier answer that failed.
enum class ItemStatus { Ok, Failed, NotRun };

struct CheckItem {
  Text name;  // the procedure, the switch table or the counter row, and the form
  ItemStatus status = ItemStatus::Ok;
  Text detail;  // what was sent and found, or what is wrong
};

// "ok", "FAILED" or "not run", as the report shows it.
QUILLMERE_API const char* statusWord(ItemStatus status);

struct QUILLMERE_API CheckReport {
  std::vector<CheckItem> items;
  // False when the connection did not open (nothing was checked, and the
  // one item says why) or was lost on the way: the report is then no
  // verdict on the database.
  bool checked = true;
  // The item at which the connection was lost; the items after it are not
  // run. Empty when it was not lost.
  Text connectionLostAt;
  std::size_t count(ItemStatus status) const;
  // Everything that was checked holds and nothing failed.
  bool holds() const { return checked && count(ItemStatus::Failed) == 0; }
  // One line per item and a summary, for people (UTF-8).
  std::string text() const;
};

// Checks the database behind an open connection.
QUILLMERE_API CheckReport checkDatabase(Connection& connection, const CheckOptions& options = {});
// Opens a connection of its own first; a connection that does not open is
// the one failed item of a report that checked nothing.
QUILLMERE_API CheckReport checkDatabase(const Text& connectionString, const CheckOptions& options = {});

}  // namespace contract
}  // namespace quillmere
