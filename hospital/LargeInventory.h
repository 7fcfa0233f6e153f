// A generated hospital: Inventory databases far larger than the demo, for
// the benchmarks and for the tests that need realistic query plans.
//
// Each is a real Inventory database (the schema and stored procedures of
// db/, through createInventoryDatabase) filled with `items` items, 10
// locations with every item stocked at each, 10 stock-card rows per item, a
// patient for every ten items (at least 100) with profiles, unit doses and
// requests, so that every patient's history has the same size whatever the
// hospital's. One patient, a long stay ("I0000001"), has a pharmacy posting
// of every item: the list of `items` rows. Those postings lie among everyone
// else's (every tenth row of the stock card) or, in the other layout, in one
// block before them. It is ANALYZEd, and in WAL mode as create-db leaves a
// database.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace quillmere::hospital {

// Where the long stay's postings lie in the stock card. Both layouts hold
// the same rows with the same values; only their order, and so their
// EntryIDs, differ.
enum class Layout {
  Interleaved,  // every tenth row, as a real history is stored
  Together,     // the first `items` rows, one contiguous block
};

// The patients are "I0000001" (the long stay) to this number.
std::size_t patientCount(std::size_t items);

// The SQL that fills a fresh Inventory database.
std::string fillSql(std::size_t items, Layout layout = Layout::Interleaved);

// The database of `items` items under `directory`, made on first use:
// named after its layout (none for the interleaved), its size and a hash of
// the SQL that makes it, so a later run reuses it and a changed schema,
// procedure or generator makes a new one. Returns its path.
std::filesystem::path largeInventory(const std::filesystem::path& directory, std::size_t items,
                                     Layout layout = Layout::Interleaved);

}  // namespace quillmere::hospital
