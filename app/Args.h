// Argument parsing of the command-line host: each subcommand declares its
// positional arguments and options once, and the same declaration drives
// parsing, validation and --help.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillmere::cli {

struct OptionSyntax {
  std::string name;  // without the leading "--"
  std::string valueName;  // empty: a flag
  std::string help;
};

struct CommandSyntax {
  std::string name;
  std::string summary;
  std::vector<std::string> positionals;  // names; a trailing "..." takes the rest
  std::size_t required = 0;  // how many positionals must be given
  std::vector<OptionSyntax> options;
  std::string example;
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Args {
 public:
  // Throws UsageError with a message naming the fault.
  static Args parse(const CommandSyntax& syntax, const std::vector<std::string>& argv);

  const std::string& positional(std::size_t i) const { return positionals_.at(i); }
  std::size_t positionalCount() const noexcept { return positionals_.size(); }
  const std::vector<std::string>& positionals() const noexcept { return positionals_; }
  bool flag(const std::string& name) const { return options_.count(name) != 0; }
  std::optional<std::string> option(const std::string& name) const;
  std::string option(const std::string& name, const std::string& fallback) const;

 private:
  std::vector<std::string> positionals_;
  std::map<std::string, std::string> options_;
};

std::string helpText(const CommandSyntax& syntax);

}  // namespace quillmere::cli
