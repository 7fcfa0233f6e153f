// SPDX-License-Identifier: MIT
//
// quillmere: the command-line host of the component.
//
// Every subcommand runs one main job through the component's own classes
// (or, for `call`, through its automation surface), so what a person sees
// here is what a client program gets. Output is for people by default and
// JSON with --json; errors show number, source and description and end the
// program with a non-zero exit code.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Args.h"
#include "Commands.h"
#include "Output.h"
#include "quillmere/MessageBox.h"
#include "quillmere/Version.h"

namespace qc = quillmere::cli;

namespace {

constexpr char kGlobalUsage[] =
    "usage: quillmere [--connect STRING] [--json] COMMAND [ARGS]\n"
    "\n"
    "Runs the pharmacy component's main jobs against an Inventory database.\n"
    "Without --connect (or QUILLMERE_CONNECT) it uses the embedded demo database\n"
    "in $XDG_DATA_HOME/quillmere/demo.db, creating it on first use.\n"
    "\n"
    "commands:\n";

void printUsage(std::ostream& out) {
  out << kGlobalUsage;
  std::size_t width = 0;
  for (const auto& c : qc::commands()) width = std::max(width, c.syntax.name.size());
  for (const auto& c : qc::commands())
    out << "  " << c.syntax.name << std::string(width - c.syntax.name.size() + 2, ' ') << c.syntax.summary
        << "\n";
  out << "\n'quillmere COMMAND --help' shows a command's options and an example.\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before anything else: it needs no database and no command.
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << "quillmere " << quillmere::libraryVersion() << "\n";
    return 0;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  qc::Session session;
  session.interactive = isatty(STDIN_FILENO) && isatty(STDERR_FILENO);

  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    if (args[i] == "--json") {
      session.json = true;
    } else if (args[i] == "--connect" && i + 1 < args.size()) {
      session.connection = args[++i];
    } else if (args[i].rfind("--connect=", 0) == 0) {
      session.connection = args[i].substr(10);
    } else if (args[i] == "--help" || args[i] == "-h") {
      printUsage(std::cout);
      return 0;
    } else {
      break;
    }
  }
  if (i == args.size()) {
    printUsage(std::cerr);
    return 2;
  }
  const qc::Command* command = qc::findCommand(args[i]);
  if (!command) {
    std::cerr << "quillmere: unknown command '" << args[i] << "'\n\n";
    printUsage(std::cerr);
    return 2;
  }
  std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
  for (const auto& a : rest) {
    if (a == "--help" || a == "-h") {
      std::cout << qc::helpText(command->syntax);
      return 0;
    }
    if (a == "--") break;
  }
  return qc::run(*command, rest, session);
}
