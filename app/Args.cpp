#include "Args.h"

#include <sstream>

namespace quillmere::cli {

Args Args::parse(const CommandSyntax& syntax, const std::vector<std::string>& argv) {
  Args a;
  bool restIsPositional = false;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (!restIsPositional && arg == "--") {
      restIsPositional = true;
      continue;
    }
    if (!restIsPositional && arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      std::string name = arg.substr(2), value;
      bool inlineValue = false;
      if (auto eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1);
        name.resize(eq);
        inlineValue = true;
      }
      const OptionSyntax* opt = nullptr;
      for (const auto& o : syntax.options)
        if (o.name == name) opt = &o;
      if (!opt) throw UsageError("unknown option --" + name + " for '" + syntax.name + "'");
      if (opt->valueName.empty()) {
        if (inlineValue) throw UsageError("option --" + name + " takes no value");
      } else if (!inlineValue) {
        if (i + 1 >= argv.size()) throw UsageError("option --" + name + " needs a value");
        value = argv[++i];
      }
      a.options_[name] = value;
      continue;
    }
    a.positionals_.push_back(arg);
  }
  bool variadic = !syntax.positionals.empty() && syntax.positionals.back().size() >= 3 &&
                  syntax.positionals.back().compare(syntax.positionals.back().size() - 3, 3, "...") == 0;
  if (a.positionals_.size() < syntax.required)
    throw UsageError("'" + syntax.name + "' needs " + syntax.positionals.at(a.positionals_.size()));
  if (!variadic && a.positionals_.size() > syntax.positionals.size())
    throw UsageError("too many arguments for '" + syntax.name + "'");
  return a;
}

std::optional<std::string> Args::option(const std::string& name) const {
  auto it = options_.find(name);
  if (it == options_.end()) return std::nullopt;
  return it->second;
}

std::string Args::option(const std::string& name, const std::string& fallback) const {
  return option(name).value_or(fallback);
}

std::string helpText(const CommandSyntax& syntax) {
  std::ostringstream out;
  out << "usage: quillmere [--connect STRING] [--json] " << syntax.name;
  for (const auto& o : syntax.options) out << " [--" << o.name << (o.valueName.empty() ? "" : " " + o.valueName) << "]";
  for (std::size_t i = 0; i < syntax.positionals.size(); ++i)
    out << (i < syntax.required ? " " + syntax.positionals[i] : " [" + syntax.positionals[i] + "]");
  out << "\n\n" << syntax.summary << "\n";
  if (!syntax.options.empty()) {
    out << "\noptions:\n";
    std::size_t width = 0;
    for (const auto& o : syntax.options)
      width = std::max(width, o.name.size() + (o.valueName.empty() ? 0 : o.valueName.size() + 1));
    for (const auto& o : syntax.options) {
      std::string head = o.name + (o.valueName.empty() ? "" : " " + o.valueName);
      out << "  --" << head << std::string(width - head.size() + 2, ' ') << o.help << "\n";
    }
  }
  out << "\nexample:\n  " << syntax.example << "\n";
  return out.str();
}

}  // namespace quillmere::cli
