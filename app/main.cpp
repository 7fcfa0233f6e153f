// SPDX-License-Identifier: MIT
//
// quillmere: the command-line host of the component.
//
// Every subcommand runs one main job through the component's own classes
// (or, for `call`, through its automation surface), so what a person sees
// here is what a client program gets. Output is for people by default and
// JSON with --json; errors show number, source, description and their
// cause, and end the program with a non-zero exit code.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "Args.h"
#include "Commands.h"
#include "Output.h"
#include "Platform.h"
#include "quillmere/Error.h"
#include "quillmere/Version.h"

namespace qc = quillmere::cli;

namespace {

// Where the text of an argument is not UTF-8, it would reach the database
// with U+FFFD in place of the bad bytes: refuse it instead.
void checkUtf8(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i)
    if (auto at = qc::invalidUtf8At(args[i]))
      throw qc::UsageError("argument " + std::to_string(i + 1) + " is not valid UTF-8 (byte " +
                           std::to_string(*at + 1) + ")");
}

// A full disk or a closed descriptor shows only when the buffered output
// goes out, after the command has ended: a run whose output did not arrive
// has failed, whatever the command made of it. But a posting or an advance
// that succeeded stays made, and the error says so, lest it be run again.
// (A reader that went away, as `| head -1` does, ends the process with
// SIGPIPE before this.)
int delivered(int code, const qc::Session& session) {
  errno = 0;
  std::cout.flush();
  const bool flushed = std::fflush(stdout) == 0;
  const int why = errno;
  if (flushed && std::cout && !std::ferror(stdout)) return code;
  std::string description = "Cannot write the output";
  if (why != 0) description += ": " + std::generic_category().message(why);
  if (!session.changed.words.empty()) description += "; " + session.changed.words;
  constexpr std::int32_t kDeviceIoError = 57;
  qc::printError(std::cerr, session.json,
                 quillmere::Error(kDeviceIoError, quillmere::kRuntimeSource, quillmere::fromUtf8(description)),
                 session.changed.kind);
  return qc::kExitError;
}

int runLine(const qc::ParsedLine& line, qc::Session& session) {
  // Global flags that end the run come first: they need no database.
  if (line.globals.flag("version")) {
    std::cout << "quillmere " << quillmere::libraryVersion() << "\n";
    return 0;
  }
  if (line.help) {
    std::cout << (line.command ? qc::helpText(line.command->syntax) : qc::globalHelpText());
    return 0;
  }
  if (!line.command) {
    if (session.json)
      qc::printUsageError(std::cerr, true, "no command given", qc::kLineUsage, "");
    else
      std::cerr << qc::globalHelpText();
    return qc::kExitUsage;
  }

  session.connection = line.globals.option("connect");
  // A script reading JSON never wants the run to stop for Enter.
  session.interactive = !session.json && isatty(STDIN_FILENO) && isatty(STDERR_FILENO);
  return qc::run(line, session);
}

}  // namespace

int main(int argc, char** argv) {
  qc::showTextOnConsoles();
  std::vector<std::string> args = qc::commandLine(argc, argv);
  bool json = std::find(args.begin(), args.end(), "--json") != args.end() ||
              std::find(args.begin(), args.end(), "-j") != args.end();
  qc::ParsedLine line;
  try {
    checkUtf8(args);
    line = qc::parseLine(args);
  } catch (const qc::UsageError& e) {
    const qc::Command* command = e.command().empty() ? nullptr : qc::findCommand(e.command());
    qc::printUsageError(std::cerr, json, e.what(), command ? qc::usageLine(command->syntax) : qc::kLineUsage, e.command());
    return qc::kExitUsage;
  }

  qc::Session session;
  session.json = line.globals.flag("json");
  if (session.json || line.args.flag("csv")) qc::keepOutputBytes(session.json);
  const int code = runLine(line, session);
  return delivered(code, session);
}
