// The subcommands of the command-line host.
//
// A command is one Command value: its syntax (which drives parsing, --help,
// the completion and the man page), whether it needs the connection, its
// body and, for one that changes the database, what its success changed.
// The built-in ones are listed in Commands.cpp; a command in a file of its
// own registers itself with one statement at namespace scope:
//
//   const CommandRegistration checkDb{[] { return Command{{"check-db", ...}, true, body}; }};
//
// and is listed after the built-in ones, ordered by name.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Args.h"
#include "Output.h"

namespace quillmere::cli {

// What a run changed in the database. Said where the output of a run that
// succeeded cannot be written, and where the database's answer was lost
// after the command went out: told only that the run failed, a person or a
// script would post the entry, or advance the counter, a second time.
struct Change {
  DatabaseChange kind = DatabaseChange::None;
  std::string words;  // what was done and stays done, for the one who might run it again
  std::string unsure;  // what may have been done and how to look it up, when the answer was lost
};

Change madeChange(std::string words, std::string unsure = {});

struct Session {
  bool json = false;
  bool interactive = false;  // may stop for Enter after a warning
  std::optional<std::string> connection;  // --connect
  std::vector<std::string> warnings;  // the messages the component showed
  Change changed;  // once the command has succeeded
};

struct Command {
  CommandSyntax syntax;
  bool needsConnection = true;
  std::function<int(const Args&, Session&, Output&)> run;
  // A list: the columns people see by default (--columns chooses others,
  // --csv writes CSV); the command gets those two options.
  std::vector<std::string> columns = {};
  // Null for a command that only reads.
  std::function<Change(const Args&)> changes = {};
};

struct CommandRegistration {
  explicit CommandRegistration(std::function<Command()> make);
};

const std::vector<Command>& commands();
const Command* findCommand(const std::string& name);
std::vector<std::string> commandNames();

// Runs a parsed line: opens the connection when the command needs it, runs
// the command and prints any error. Returns the exit code.
int run(const ParsedLine& line, Session& session);

// The connection string of the default demo database (created on first use).
std::string defaultConnection();

// Exit codes: 0 done, 1 the component reported an error, 2 bad usage,
// 3 a lookup found nothing.
inline constexpr int kExitError = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNotFound = 3;

}  // namespace quillmere::cli
