// A generated hospital: Inventory databases far larger than the demo, for
// the benchmarks and for the tests that need realistic query plans.
//
// Each is a real Inventory database (the schema and stored procedures of
// db/, through createInventoryDatabase) filled with `items` items, 10
// locations with every item stocked at each, 10 stock-card rows per item, a
// patient for every ten items (at least 100) with profiles, unit doses and
// requests, so that every patient's history has the same size whatever the
// hospital's. One patient, a long stay ("I0000001"), has a pharmacy posting
// of every item, among everyone else's postings: the list of `items` rows.
// It is ANALYZEd, and in WAL mode as create-db leaves a database.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace quillmere::hospital {

// The patients are "I0000001" (the long stay) to this number.
std::size_t patientCount(std::size_t items);

// The SQL that fills a fresh Inventory database.
std::string fillSql(std::size_t items);

// The database of `items` items under `directory`, made on first use:
// named after its size and a hash of the SQL that makes it, so a later run
// reuses it and a changed schema, procedure or generator makes a new one.
// Returns its path.
std::filesystem::path largeInventory(const std::filesystem::path& directory, std::size_t items);

}  // namespace quillmere::hospital
