// The database commands of the host: check-db, which checks a database
// against the component's contract, and database-doc, which writes the
// administrators' document from it.
#pragma once

#include <vector>

#include "Commands.h"

namespace quillmere::cli {

void addDatabaseCommands(std::vector<Command>& commands);

}  // namespace quillmere::cli
