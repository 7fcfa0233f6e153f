// Records of the component's objects for the host's output, read through
// their automation member tables: every value property in interface order,
// so the host shows what a client sees without a list of its own.
#pragma once

#include <vector>

#include "Args.h"
#include "Commands.h"
#include "Output.h"
#include "quillmere/Object.h"

namespace quillmere::cli {

Record describe(Object& object);

// The subcommands derived from member tables: `process` and `stock-card`
// take one option per parameter of ProcessRequests and AppendStockCard, and
// `call` invokes any member of any class by name.
void addMemberCommands(std::vector<Command>& commands);

}  // namespace quillmere::cli
