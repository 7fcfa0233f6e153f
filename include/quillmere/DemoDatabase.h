// SPDX-License-Identifier: MIT
//
// DemoDatabase: creating an embedded Inventory database.
//
// The component keeps no data of its own; the embedded SQLite provider
// needs a real Inventory database with its tables and stored procedures.
// These functions make one from the SQL kept in db/ (embedded into the
// library at build time): the empty database a pharmacy would fill, or the
// demo database of a small hospital pharmacy, which is what a newcomer runs
// the component against. The SQL itself is offered too, so that tests build
// their databases from the same source.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quillmere/Export.h"

namespace quillmere {

// Creates a new Inventory database at path (UTF-8): the tables, the stored
// procedures and the rows every database starts with, and with
// withDemoData also the demo pharmacy. An existing file at path is an error
// (nothing is touched) unless replace is true, in which case it is replaced
// once the new database is complete, and refused while a connection has it
// open, or when path is a symbolic link or its file has another hard link
// (the other name would keep the old database). A symbolic link to nothing
// is refused either way. Of creations racing for one path, one succeeds and
// the others fail as if the file had been there. Failures raise
// quillmere::Error with a description that names the path; no half-made
// database is left behind.
QUILLMERE_API void createInventoryDatabase(const std::string& path, bool withDemoData,
                                           bool replace = false);

// createInventoryDatabase with the demo data.
QUILLMERE_API void createDemoDatabase(const std::string& path, bool replace = false);

// One stored procedure: its name and its SQLite body.
struct QUILLMERE_API StoredProcedure {
  std::string name;
  std::string body;
};

// The procedures of db/procedures.sql, in the order of the file.
QUILLMERE_API std::vector<StoredProcedure> inventoryProcedures();

// The embedded files themselves: db/schema.sql and db/demo.sql.
QUILLMERE_API std::string_view inventorySchemaSql();
QUILLMERE_API std::string_view inventoryDemoSql();

// The whole database as one SQL script for any SQLite connection: the
// schema, an INSERT into procedures for every procedure, the layout of
// this release in SQLite's user_version (a later release's first
// read-write open reads it to know what to bring up to date), and with
// withDemoData the demo rows.
QUILLMERE_API std::string inventoryDatabaseScript(bool withDemoData);

}  // namespace quillmere
