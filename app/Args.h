// Argument parsing of the command-line host: each subcommand declares its
// positional arguments and options once, and the same declaration drives
// parsing, validation, --help, the bash completion and the man page.
//
// Values are checked here, before anything reaches the component: a number
// is a plain decimal with a period, a whole number fits 16 bits, a date is
// ISO 8601. The automation runtime's own grammar (thousands commas, &H,
// parentheses for a negative) would turn a slip of the keyboard into a
// different posting, so it never sees text typed for a numeric option.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quillmere::cli {

enum class ValueKind {
  Text,
  Number,  // a plain decimal: -?digits[.digits]
  Whole,   // a whole number from -32768 to 32767
  Date,    // YYYY-MM-DD, or YYYY-MM-DD HH:MM[:SS] (a 'T' for the blank too)
  Path,    // text; the completion offers file names
};

struct OptionSyntax {
  std::string name;       // without the leading "--"
  std::string valueName;  // empty: a flag
  std::string help;
  ValueKind kind = ValueKind::Text;
  bool required = false;
  char shortName = 0;  // -x as well as --name; 0: none

  bool isFlag() const noexcept { return valueName.empty(); }
};

struct CommandSyntax {
  std::string name;
  std::string summary;
  std::vector<std::string> positionals;  // names; a trailing "..." takes the rest
  std::size_t required = 0;              // how many positionals must be given
  std::vector<OptionSyntax> options;
  // One or more command lines, one a line, each runnable as written against
  // a fresh demo database (the tests run every one).
  std::string example = {};
  std::string details = {};  // more text for --help and the man page
  ValueKind positionalKind = ValueKind::Text;  // what the completion offers for them

  std::vector<std::string> examples() const;
};

// A usage error: what was wrong, and for which command (empty: the line as
// a whole). Reported with a short usage line, exit code 2.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message, std::string command = {})
      : std::runtime_error(message), command_(std::move(command)) {}
  const std::string& command() const noexcept { return command_; }

 private:
  std::string command_;
};

class Args {
 public:
  const std::string& positional(std::size_t i) const { return positionals_.at(i); }
  std::size_t positionalCount() const noexcept { return positionals_.size(); }
  const std::vector<std::string>& positionals() const noexcept { return positionals_; }
  bool flag(const std::string& name) const { return options_.count(name) != 0; }
  // The value as checked: a date in its stored form (YYYY-MM-DD or
  // YYYY-MM-DD HH:MM:SS), a number as typed.
  std::optional<std::string> option(const std::string& name) const;
  std::string option(const std::string& name, const std::string& fallback) const;
  double number(const std::string& name) const;        // a Number option that was given
  std::int16_t whole(const std::string& name, std::int16_t fallback) const;

 private:
  friend struct ParsedLine parseLine(const std::vector<std::string>& argv);
  std::vector<std::string> positionals_;
  std::map<std::string, std::string> options_;
};

// The options that every command takes, before or after its name.
const std::vector<OptionSyntax>& globalOptions();

struct Command;

struct ParsedLine {
  Args globals;                     // the global options given
  const Command* command = nullptr; // null: no command (global help)
  Args args;                        // the command's own
  bool help = false;                // --help or -h anywhere
};

// Splits the line into global options, the command and its arguments, and
// checks every value. Throws UsageError naming every fault it can see at
// once (all missing options together), with suggestions for misspellings.
ParsedLine parseLine(const std::vector<std::string>& argv);

// Checkers of one value; each throws UsageError naming the option (or the
// argument) and the value. Shared with the commands that take typed
// positionals.
std::string checkValue(ValueKind kind, const std::string& what, const std::string& value);
double parseNumber(const std::string& what, const std::string& value);
std::int16_t parseWhole(const std::string& what, const std::string& value);

std::string join(const std::vector<std::string>& words, const std::string& separator);

// Where the text is not valid UTF-8, the offset of the first bad byte.
std::optional<std::size_t> invalidUtf8At(const std::string& s);

// "lookup" for "lokup": the closest candidate within a small edit distance.
std::optional<std::string> closest(const std::string& word, const std::vector<std::string>& candidates);

// One line: "usage: quillmere lookup ITEM [--location CODE] ..." with the
// required options spelled out and the others folded when there are many.
std::string usageLine(const CommandSyntax& syntax);
std::string helpText(const CommandSyntax& syntax);
inline constexpr char kLineUsage[] = "usage: quillmere [--connect STRING] [--json] COMMAND [ARGS]";
std::string globalHelpText();

}  // namespace quillmere::cli
