#include "Args.h"

#include <sstream>

namespace quillmere::cli {

Args Args::parse(const CommandSpec& spec, const std::vector<std::string>& argv) {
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
      const OptionSpec* opt = nullptr;
      for (const auto& o : spec.options)
        if (o.name == name) opt = &o;
      if (!opt) throw UsageError("unknown option --" + name + " for '" + spec.name + "'");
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
  bool variadic = !spec.positionals.empty() && spec.positionals.back().size() >= 3 &&
                  spec.positionals.back().compare(spec.positionals.back().size() - 3, 3, "...") == 0;
  if (a.positionals_.size() < spec.required)
    throw UsageError("'" + spec.name + "' needs " + spec.positionals.at(a.positionals_.size()));
  if (!variadic && a.positionals_.size() > spec.positionals.size())
    throw UsageError("too many arguments for '" + spec.name + "'");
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

std::string helpText(const CommandSpec& spec) {
  std::ostringstream out;
  out << "usage: quillmere [--connect STRING] [--json] " << spec.name;
  for (const auto& o : spec.options) out << " [--" << o.name << (o.valueName.empty() ? "" : " " + o.valueName) << "]";
  for (std::size_t i = 0; i < spec.positionals.size(); ++i)
    out << (i < spec.required ? " " + spec.positionals[i] : " [" + spec.positionals[i] + "]");
  out << "\n\n" << spec.summary << "\n";
  if (!spec.options.empty()) {
    out << "\noptions:\n";
    std::size_t width = 0;
    for (const auto& o : spec.options)
      width = std::max(width, o.name.size() + (o.valueName.empty() ? 0 : o.valueName.size() + 1));
    for (const auto& o : spec.options) {
      std::string head = o.name + (o.valueName.empty() ? "" : " " + o.valueName);
      out << "  --" << head << std::string(width - head.size() + 2, ' ') << o.help << "\n";
    }
  }
  out << "\nexample:\n  " << spec.example << "\n";
  return out.str();
}

}  // namespace quillmere::cli
