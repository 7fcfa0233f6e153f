#include "Args.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <utility>

#include "Commands.h"

namespace quillmere::cli {

namespace {

bool isDigits(const std::string& s, std::size_t from, std::size_t to) {
  if (from >= to || to > s.size()) return false;
  return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(from), s.begin() + static_cast<std::ptrdiff_t>(to),
                     [](char c) { return c >= '0' && c <= '9'; });
}

bool isPlainDecimal(const std::string& s) {
  std::size_t start = !s.empty() && s[0] == '-' ? 1 : 0;
  std::size_t dot = s.find('.', start);
  if (dot == std::string::npos) return isDigits(s, start, s.size());
  return isDigits(s, start, dot) && isDigits(s, dot + 1, s.size());
}

int twoDigits(const std::string& s, std::size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// YYYY-MM-DD, optionally followed by a blank or 'T' and HH:MM or HH:MM:SS.
std::optional<std::string> isoDate(const std::string& s) {
  if (s.size() != 10 && s.size() != 16 && s.size() != 19) return std::nullopt;
  if (!isDigits(s, 0, 4) || s[4] != '-' || !isDigits(s, 5, 7) || s[7] != '-' || !isDigits(s, 8, 10))
    return std::nullopt;
  int year = std::stoi(s.substr(0, 4)), month = twoDigits(s, 5), day = twoDigits(s, 8);
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1753 || month < 1 || month > 12 || day < 1) return std::nullopt;
  if (day > kDays[month - 1] + (month == 2 && leapYear(year) ? 1 : 0)) return std::nullopt;
  std::string out = s.substr(0, 10);
  if (s.size() == 10) return out;
  if ((s[10] != ' ' && s[10] != 'T') || !isDigits(s, 11, 13) || s[13] != ':' || !isDigits(s, 14, 16))
    return std::nullopt;
  std::string seconds = "00";
  if (s.size() == 19) {
    if (s[16] != ':' || !isDigits(s, 17, 19)) return std::nullopt;
    seconds = s.substr(17, 2);
  }
  if (twoDigits(s, 11) > 23 || twoDigits(s, 14) > 59 || std::stoi(seconds) > 59) return std::nullopt;
  return out + " " + s.substr(11, 5) + ":" + seconds;
}

std::size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string valueHead(const OptionSyntax& o) {
  return "--" + o.name + (o.isFlag() ? "" : " " + o.valueName);
}

std::vector<std::string> optionNames(const std::vector<const OptionSyntax*>& known) {
  std::vector<std::string> names;
  for (const auto* o : known) names.push_back(o->name);
  return names;
}

std::string didYouMean(const std::string& word, const std::vector<std::string>& candidates,
                       const std::string& prefix) {
  auto best = closest(word, candidates);
  return best ? "; did you mean " + prefix + *best + "?" : "";
}

// Whether some command takes the option: typed before the command's name,
// it is not known yet.
bool someCommandTakes(const std::string& arg) {
  return std::any_of(commands().begin(), commands().end(), [&](const Command& c) {
    return std::any_of(c.syntax.options.begin(), c.syntax.options.end(), [&](const OptionSyntax& o) {
      return arg == "--" + o.name || (o.shortName != 0 && arg == std::string("-") + o.shortName);
    });
  });
}

// Reads the option at argv[i] (advancing i past its value) into args;
// false when it is not one the line knows.
bool takeOption(const std::vector<const OptionSyntax*>& known, const std::vector<std::string>& argv,
                std::size_t& i, std::map<std::string, std::string>& into, const std::string& commandName,
                std::vector<std::string>& faults) {
  const std::string& arg = argv[i];
  std::string name, value;
  bool inlineValue = false;
  const OptionSyntax* opt = nullptr;
  if (arg.compare(0, 2, "--") == 0) {
    name = arg.substr(2);
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
      inlineValue = true;
    }
    for (const auto* o : known)
      if (o->name == name) opt = o;
  } else {
    for (const auto* o : known)
      if (o->shortName != 0 && arg.size() == 2 && arg[1] == o->shortName) opt = o;
    name = opt ? opt->name : arg.substr(1);
  }
  if (!opt) {
    std::string where = commandName.empty() ? "" : " for '" + commandName + "'";
    std::string shown = arg.compare(0, 2, "--") == 0 ? "--" + name : arg;
    std::string hint = didYouMean(name, optionNames(known), "--");
    if (hint.empty() && commandName.empty() && someCommandTakes(shown))
      hint = " before the command (a command's own options go after its name)";
    faults.push_back("unknown option " + shown + where + hint);
    return false;
  }
  if (opt->isFlag()) {
    if (inlineValue) faults.push_back("option --" + name + " takes no value");
    into[name];
    return true;
  }
  if (!inlineValue) {
    if (i + 1 >= argv.size()) {
      faults.push_back("option --" + name + " needs a value (" + opt->valueName + ")");
      return true;
    }
    value = argv[++i];
  }
  try {
    into[name] = checkValue(opt->kind, "--" + name, value);
  } catch (const UsageError& e) {
    // Kept as typed so that it does not count as missing too; the fault
    // stops the run before the value is used.
    into[name] = value;
    faults.emplace_back(e.what());
  }
  return true;
}

bool looksLikeOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-' && !isPlainDecimal(arg); }

}  // namespace

std::string join(const std::vector<std::string>& words, const std::string& separator) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i) out += separator;
    out += words[i];
  }
  return out;
}

std::vector<std::string> CommandSyntax::examples() const {
  std::vector<std::string> lines;
  std::istringstream in(example);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

std::optional<std::string> Args::option(const std::string& name) const {
  auto it = options_.find(name);
  if (it == options_.end()) return std::nullopt;
  return it->second;
}

std::string Args::option(const std::string& name, const std::string& fallback) const {
  return option(name).value_or(fallback);
}

double Args::number(const std::string& name) const { return parseNumber("--" + name, options_.at(name)); }

std::int16_t Args::whole(const std::string& name, std::int16_t fallback) const {
  auto v = option(name);
  return v ? parseWhole("--" + name, *v) : fallback;
}

const std::vector<OptionSyntax>& globalOptions() {
  // main() answers --version and --help before a command is looked at;
  // parseLine accepts any global flag anywhere on the line.
  static const std::vector<OptionSyntax> all = {
      {"version", "", "show the version of the component and exit", ValueKind::Text, false, 0},
      {"connect", "STRING", "connection string (default: $QUILLMERE_CONNECT, else the demo database)",
       ValueKind::Text, false, 'c'},
      {"json", "", "one JSON document on standard output; errors as JSON on standard error; never prompts",
       ValueKind::Text, false, 'j'},
      {"help", "", "show help (of the command, when one is given)", ValueKind::Text, false, 'h'},
  };
  return all;
}

std::optional<std::size_t> invalidUtf8At(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return i;
    std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1Fu) : n == 3 ? (c & 0x0Fu) : (c & 0x07u);
    for (std::size_t k = 1; k < n; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return i;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return i;
    i += n;
  }
  return std::nullopt;
}

std::optional<std::string> closest(const std::string& word, const std::vector<std::string>& candidates) {
  std::optional<std::string> best;
  std::size_t bestDistance = std::max<std::size_t>(1, word.size() / 3) + 1;
  for (const auto& c : candidates) {
    std::size_t d = editDistance(word, c);
    // A typed prefix of a long name ("--loc") is as good as a near miss.
    if (word.size() >= 3 && c.compare(0, word.size(), word) == 0) d = std::min<std::size_t>(d, 1);
    if (d < bestDistance) {
      bestDistance = d;
      best = c;
    }
  }
  return best;
}

double parseNumber(const std::string& what, const std::string& value) {
  double d = 0;
  if (isPlainDecimal(value)) {
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), d);
    if (ec == std::errc() && end == value.data() + value.size()) return d;
  }
  throw UsageError(what + ": '" + value + "' is not a number (a plain decimal with a period, such as 2 or 0.5)");
}

std::int16_t parseWhole(const std::string& what, const std::string& value) {
  std::size_t start = !value.empty() && value[0] == '-' ? 1 : 0;
  int n = 0;
  if (isDigits(value, start, value.size())) {
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec == std::errc() && end == value.data() + value.size() && n >= -32768 && n <= 32767)
      return static_cast<std::int16_t>(n);
  }
  throw UsageError(what + ": '" + value + "' is not a whole number from -32768 to 32767");
}

std::string checkValue(ValueKind kind, const std::string& what, const std::string& value) {
  switch (kind) {
    case ValueKind::Number:
      parseNumber(what, value);
      return value;
    case ValueKind::Whole:
      parseWhole(what, value);
      return value;
    case ValueKind::Date:
      if (auto d = isoDate(value)) return *d;
      throw UsageError(what + ": '" + value +
                       "' is not a date (YYYY-MM-DD, or YYYY-MM-DD HH:MM[:SS], such as 2026-12-22 or "
                       "2026-12-22 14:30)");
    case ValueKind::Text:
    case ValueKind::Path:
      break;
  }
  return value;
}

ParsedLine parseLine(const std::vector<std::string>& argv) {
  ParsedLine line;
  std::vector<std::string> faults;
  std::vector<const OptionSyntax*> known;
  for (const auto& g : globalOptions()) known.push_back(&g);
  bool restIsPositional = false;
  // The word after an unknown option may be its value ("--location 20
  // lookup ..."): then the option is the fault, not an unknown command.
  bool maybeValue = false;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (!restIsPositional && arg == "--") {
      restIsPositional = true;
      continue;
    }
    if (!restIsPositional && looksLikeOption(arg)) {
      std::map<std::string, std::string> into;
      maybeValue = !takeOption(known, argv, i, into, line.command ? line.command->syntax.name : "", faults) &&
                   arg.find('=') == std::string::npos;
      for (auto& entry : into) {
        bool global = std::any_of(globalOptions().begin(), globalOptions().end(),
                                  [&](const OptionSyntax& g) { return g.name == entry.first; });
        (global ? line.globals : line.args).options_[entry.first] = entry.second;
      }
      continue;
    }
    const bool valueOfUnknown = std::exchange(maybeValue, false);
    if (!line.command) {
      line.command = findCommand(arg);
      if (!line.command) {
        if (valueOfUnknown) continue;
        faults.push_back("unknown command '" + arg + "'" + didYouMean(arg, commandNames(), ""));
        throw UsageError(join(faults, "\n"));
      }
      for (const auto& o : line.command->syntax.options) known.push_back(&o);
      continue;
    }
    line.args.positionals_.push_back(arg);
  }
  line.help = line.globals.flag("help");
  if (line.help || !line.command) {
    if (!faults.empty()) throw UsageError(join(faults, "\n"), line.command ? line.command->syntax.name : "");
    return line;
  }

  const CommandSyntax& syntax = line.command->syntax;
  std::vector<std::string> missing;
  for (std::size_t k = line.args.positionals_.size(); k < syntax.required; ++k)
    missing.push_back(syntax.positionals[k]);
  for (const auto& o : syntax.options)
    if (o.required && !line.args.flag(o.name)) missing.push_back(valueHead(o));
  if (!missing.empty()) {
    faults.insert(faults.begin(), "missing " + join(missing, ", "));
  }
  bool variadic = !syntax.positionals.empty() && syntax.positionals.back().size() > 3 &&
                  syntax.positionals.back().compare(syntax.positionals.back().size() - 3, 3, "...") == 0;
  // After an unknown option its value stands where an argument would: a
  // second fault about it would only confuse.
  bool unknownOption = std::any_of(faults.begin(), faults.end(),
                                   [](const std::string& f) { return f.rfind("unknown option", 0) == 0; });
  if (!variadic && !unknownOption && line.args.positionals_.size() > syntax.positionals.size())
    faults.push_back("too many arguments: '" + line.args.positionals_[syntax.positionals.size()] + "' and after");
  if (!faults.empty()) throw UsageError(join(faults, "\n"), syntax.name);
  return line;
}

std::string usageLine(const CommandSyntax& syntax) {
  std::string out = "usage: quillmere " + syntax.name;
  for (std::size_t i = 0; i < syntax.positionals.size(); ++i)
    out += i < syntax.required ? " " + syntax.positionals[i] : " [" + syntax.positionals[i] + "]";
  std::size_t optional = 0, required = 0;
  for (const auto& o : syntax.options) {
    if (!o.required)
      ++optional;
    else if (++required <= 2)
      out.append(" ").append(valueHead(o));
  }
  if (required > 2) {
    out += " ... (";
    out += std::to_string(required);
    out += " required)";
  }
  std::string optionals;
  for (const auto& o : syntax.options)
    if (!o.required) optionals.append(" [").append(valueHead(o)).append("]");
  // A long list of optional ones would bury the line; --help spells them out.
  return out + (optional > 4 || out.size() + optionals.size() > 100 ? std::string(" [options]") : optionals);
}

namespace {

void optionTable(std::ostringstream& out, const std::vector<OptionSyntax>& options) {
  std::size_t width = 0;
  for (const auto& o : options) width = std::max(width, valueHead(o).size() + (o.shortName ? 4 : 0));
  for (const auto& o : options) {
    std::string head = (o.shortName ? std::string("-") + o.shortName + ", " : "") + valueHead(o);
    out << "  " << head << std::string(width - head.size() + 2, ' ') << o.help << (o.required ? " (required)" : "")
        << "\n";
  }
}

}  // namespace

std::string helpText(const CommandSyntax& syntax) {
  std::ostringstream out;
  out << usageLine(syntax) << "\n\n" << syntax.summary << "\n";
  if (!syntax.details.empty()) out << "\n" << syntax.details << "\n";
  if (!syntax.options.empty()) {
    out << "\noptions:\n";
    optionTable(out, syntax.options);
  }
  out << "\nglobal options (anywhere on the line):\n";
  optionTable(out, globalOptions());
  auto examples = syntax.examples();
  out << (examples.size() == 1 ? "\nexample:\n" : "\nexamples:\n");
  for (const auto& e : examples) out << "  " << e << "\n";
  return out.str();
}

std::string globalHelpText() {
  std::ostringstream out;
  out << kLineUsage << "\n"
         "\n"
         "Runs the pharmacy component's main jobs against an Inventory database.\n"
         "Without --connect (or QUILLMERE_CONNECT) it uses the embedded demo database\n"
         "in $XDG_DATA_HOME/quillmere/demo.db or ~/.local/share/quillmere/demo.db, creating\n"
         "it on first use; on Windows, without XDG_DATA_HOME and HOME, the one in\n"
         "%LOCALAPPDATA%\\quillmere\\demo.db.\n"
         "\n"
         "commands:\n";
  std::size_t width = 0;
  for (const auto& c : commands()) width = std::max(width, c.syntax.name.size());
  for (const auto& c : commands())
    out << "  " << c.syntax.name << std::string(width - c.syntax.name.size() + 2, ' ') << c.syntax.summary << "\n";
  out << "\nglobal options (anywhere on the line):\n";
  optionTable(out, globalOptions());
  out << "\n'quillmere help COMMAND' (or 'quillmere COMMAND --help') shows a command's options and examples.\n"
         "Exit codes: 0 done, 1 the component reported an error or the output could not be written,\n"
         "2 bad usage, 3 a lookup found nothing.\n";
  return out.str();
}

}  // namespace quillmere::cli
