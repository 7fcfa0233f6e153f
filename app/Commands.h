// The subcommands of the command-line host.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Args.h"
#include "Output.h"

namespace quillmere::cli {

struct Session {
  bool json = false;
  bool interactive = false;
  std::optional<std::string> connection;  // --connect
  std::vector<std::string> warnings;  // the messages the component showed
};

struct Command {
  CommandSyntax syntax;
  bool needsConnection = true;
  std::function<int(const Args&, Session&, Output&)> run;
};

const std::vector<Command>& commands();
const Command* findCommand(const std::string& name);

// Parses the arguments, opens the connection when the command needs it,
// runs the command and prints any error. Returns the exit code.
int run(const Command& command, const std::vector<std::string>& argv, Session& session);

// The connection string of the default demo database (created on first use).
std::string defaultConnection();

}  // namespace quillmere::cli
