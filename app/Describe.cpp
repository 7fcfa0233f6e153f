// Records and subcommands read off the automation member tables.
#include "Describe.h"

#include <algorithm>
#include <iostream>
#include <iterator>

#include "quillmere/Automation.h"
#include "quillmere/Convert.h"
#include "quillmere/Recordset.h"
#include "quillmere/Text.h"

namespace quillmere::cli {

namespace au = automation;

namespace {

bool isValueProperty(const au::MemberDescription& m) {
  return m.isProperty() && m.parameters.empty() && m.type != au::ValueType::Object &&
         m.answers(au::InvokeKind::PropertyGet);
}

// "strHospNum" -> "hosp-num", "dblQuantityRec" -> "quantity-rec",
// "UserID" -> "user-id": the parameter's name without its type prefix.
std::string optionName(const Text& parameter) {
  std::string name = toUtf8(parameter);
  for (const char* prefix : {"str", "dbl", "int", "dat"}) {
    std::size_t n = std::string_view(prefix).size();
    if (name.size() > n && name.compare(0, n, prefix) == 0 && std::isupper(static_cast<unsigned char>(name[n]))) {
      name.erase(0, n);
      break;
    }
  }
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    bool upper = std::isupper(static_cast<unsigned char>(c));
    bool prevLower = i > 0 && std::islower(static_cast<unsigned char>(name[i - 1]));
    if (upper && prevLower) out += '-';
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// Described once: every start of the host builds its command table, and
// each command of a member takes its options from this description.
au::MemberDescription drugMember(TextView name) {
  static const std::vector<au::MemberDescription> members = au::describeMembers(Text(u"Quillmere.Drug"));
  for (const au::MemberDescription& m : members)
    if (m.name == name) return m;
  throw std::logic_error("the automation registry lacks a member the host drives");
}

std::string defaultText(const au::ParameterDescription& p) {
  if (p.optionality == au::Optionality::WithoutDefault) return "optional";
  if (p.optionality == au::Optionality::Required) return "required";
  return "default \"" + toUtf8(toText(p.defaultValue)) + "\"";
}

ValueKind kindOf(const au::ParameterDescription& p) {
  std::string name = toUtf8(p.name);
  if (name.find("Date") != std::string::npos) return ValueKind::Date;
  if (p.type == au::ValueType::Double) return ValueKind::Number;
  if (p.type == au::ValueType::Int16) return ValueKind::Whole;
  return ValueKind::Text;
}

// One option per parameter; the call passes the options given, each already
// of its parameter's type, and omits the rest, so the member's own defaults
// apply.
Command memberCommand(std::string name, std::string summary, const char16_t* member, std::string example,
                      const std::string& done, std::function<Change(const Args&)> changes) {
  au::MemberDescription m = drugMember(member);
  CommandSyntax syntax{std::move(name), std::move(summary), {}, 0, {}, std::move(example),
                       "Numbers are plain decimals with a period (2, 0.5, -1); dates are YYYY-MM-DD or\n"
                       "YYYY-MM-DD HH:MM[:SS]. A refusal by the database shows its reason as the cause."};
  for (const auto& p : m.parameters) {
    ValueKind kind = kindOf(p);
    std::string valueName = kind == ValueKind::Number ? "NUMBER"
                            : kind == ValueKind::Whole ? "N"
                            : kind == ValueKind::Date  ? "DATE"
                                                       : "TEXT";
    syntax.options.push_back({optionName(p.name), valueName, toUtf8(p.name) + (p.isOptional() ? " (" + defaultText(p) + ")" : ""),
                              kind, !p.isOptional()});
  }
  return {syntax, true, [m = std::move(m), done](const Args& a, Session&, Output& out) {
            std::vector<au::Argument> args;
            for (const auto& p : m.parameters) {
              std::string option = optionName(p.name);
              auto value = a.option(option);
              if (!value) {
                args.push_back(au::Argument::omitted());
                continue;
              }
              // Each value is made in the argument's own Variant: moving a
              // temporary one that holds a number, GCC 12 warns that the text
              // it does not hold may be read uninitialised.
              switch (kindOf(p)) {
                case ValueKind::Number: args.emplace_back(a.number(option)); break;
                case ValueKind::Whole: args.emplace_back(a.whole(option, 0)); break;
                default: args.emplace_back(fromUtf8(*value)); break;
              }
            }
            RefPtr<Object> drug = au::createObject(u"Quillmere.Drug");
            au::callByName(*drug, m.name, au::InvokeKind::Method, args);
            out.message(done);
            return 0;
          },
          {}, std::move(changes)};
}

// Where a posting of the patient's shows, to look up one that may have
// been made.
std::string postingLookUp(const Args& a) {
  return "look it up (quillmere posted " + a.option("id-num", "IDNUM") + " --ref " + a.option("ref-num", "REFNUM") +
         ", with --csr for the supply room's)";
}

// An argument of `call`: text, which the dispatcher converts to the
// parameter's type, or one of the few values text cannot spell.
au::Argument callArgument(const std::string& s) {
  if (s == "@null") return au::Argument(Variant::null());
  if (s == "@empty") return au::Argument(Variant());
  if (s == "@omit") return au::Argument::omitted();
  if (s.rfind("@@", 0) == 0) return au::Argument(Variant(fromUtf8(s.substr(1))));
  return au::Argument(Variant(fromUtf8(s)));
}

// callByName, and when the dispatcher could not convert an argument, the
// error's cause says which one and what it held.
Variant invokeNamed(Object& object, const Text& name, au::InvokeKind kind, const std::vector<au::Argument>& args,
                    const std::vector<std::string>& typed) {
  const au::DispId id = au::idOfName(object, name);
  if (id == au::kDispIdUnknown) return au::callByName(object, name, kind, args);
  au::InvokeResult r = au::invoke(object, id, kind, args);
  if (r.ok()) return std::move(r.value);
  if (r.hr == au::kDispException) {
    Error e(r.errorNumber(), r.exception.source, r.exception.description, r.exception.helpFile,
            r.exception.helpContext);
    if (r.exception.cause) e.setCause(*r.exception.cause);
    throw e;
  }
  // The member did not run: asking again costs nothing and gives the
  // client's own words for the failure.
  try {
    au::callByName(object, name, kind, args);
  } catch (Error& e) {
    auto at = static_cast<std::size_t>(r.argError);
    if (r.argError >= 0 && at < typed.size() && !e.cause()) {
      ErrorCause cause;
      cause.message = fromUtf8("argument " + std::to_string(at + 1) + " ('" + typed[at] + "') does not convert to the "
                               "parameter's type");
      cause.source = kRuntimeSource;
      e.setCause(std::move(cause));
    }
    throw;
  }
  throw std::logic_error("a failed invocation succeeded when repeated");
}

Text classOf(const Args& a) {
  Text progId = fromUtf8(a.positional(0));
  if (progId.find(u'.') == Text::npos) progId = u"Quillmere." + progId;
  return progId;
}

// The component's methods that only read the database go by the names of
// what they do: InitConnect, the lookups (Search...), the lists (List...),
// the quantities (QuantityIssued...) and the numbers read (Next..., Current...;
// those that write are Update...). Its properties are plain storage, and a
// let of `call` sets one on a fresh object.
bool onlyReads(const Args& a) {
  static constexpr const char16_t* kReadingNames[] = {u"Search", u"List", u"QuantityIssued", u"Next", u"Current"};
  if (a.flag("let")) return true;
  const Text member = fromUtf8(a.positional(1));
  for (const au::MemberDescription& m : au::describeMembers(classOf(a)))
    if (equalsIgnoreCase(m.name, member) && m.isProperty()) return true;
  if (equalsIgnoreCase(member, u"InitConnect")) return true;
  return std::any_of(std::begin(kReadingNames), std::end(kReadingNames),
                     [&](const char16_t* name) { return startsWithIgnoreCase(member, name); });
}

// Any other member may have changed the database, and the host cannot tell
// whether it did.
Change callChanges(const Args& a) {
  if (onlyReads(a)) return {};
  return {DatabaseChange::Perhaps, "whatever the call changed in the database stays changed",
          "whatever the call changes in the database may have been changed: look it up before calling it again"};
}

int call(const Args& a, Session&, Output& out) {
  RefPtr<Object> object = au::createObject(classOf(a));
  if (!object) throw UsageError("no class answers to '" + a.positional(0) + "'");

  au::InvokeKind kind = au::InvokeKind::Method | au::InvokeKind::PropertyGet;
  if (a.flag("let")) kind = au::InvokeKind::PropertyLet;
  std::vector<au::Argument> args;
  for (std::size_t i = 2; i < a.positionalCount(); ++i) args.push_back(callArgument(a.positional(i)));
  std::vector<std::string> typed(a.positionals().begin() + 2, a.positionals().end());
  Variant result = invokeNamed(*object, fromUtf8(a.positional(1)), kind, args, typed);

  if (kind == au::InvokeKind::PropertyLet) {
    // A let on a fresh object is only worth its read-back.
    result = au::callByName(*object, fromUtf8(a.positional(1)), au::InvokeKind::PropertyGet);
  }
  if (result.type() == VarType::Object && result.object()) {
    if (auto rs = refCast<Recordset>(result.object())) {
      out.table(*rs);
      return 0;
    }
    out.record(describe(*result.object()));
    return 0;
  }
  out.value(a.positional(1), result);
  return 0;
}

}  // namespace

Record describe(Object& object) {
  Record r;
  const std::vector<au::MemberDescription> members = au::describeMembers(object);
  // The released interfaces list a class's fields last-declared first, as
  // their first compiler laid them out; people read a record in the order
  // its fields were declared, which is the reverse.
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    const au::MemberDescription& m = *it;
    if (!isValueProperty(m)) continue;
    r.add(toUtf8(m.name), au::callByName(object, m.name, au::InvokeKind::PropertyGet));
  }
  return r;
}

void addMemberCommands(std::vector<Command>& commands) {
  const std::string common =
      " --hosp-num 0004512 --id-num 260101 --item-id CTX1G --trans-date 2026-12-22 --user-id pharm.cruz"
      " --dosage-id Q8H --request-by-id rn.santos --location-id 20 --target-location-id NS3 --room-id 301";
  commands.push_back(memberCommand("process", "Process a pending request (ProcessRequests)", u"ProcessRequests",
                                   "quillmere process" + common +
                                       " --ref-num RF-7001 --quantity 3 --quantity-issued 3 --quantity-rec 0"
                                       " --amount 255 --request-num RQ-5230",
                                   "Processed the request", [](const Args& a) {
                                     return madeChange(
                                         "the request was processed and stays processed: do not process it again",
                                         "the request may have been processed: " + postingLookUp(a) +
                                             " before processing it again");
                                   }));
  commands.push_back(memberCommand("stock-card", "Post a stock-card entry (AppendStockCard)", u"AppendStockCard",
                                   "quillmere stock-card" + common +
                                       " --ref-num PH10460 --quantity 2 --quantity-rec 0 --amount 170 --shift 1"
                                       " --post-or-return -1",
                                   "Posted the stock-card entry", [](const Args& a) {
                                     return madeChange(
                                         "the stock-card entry was posted and stays posted: do not post it again",
                                         "the stock-card entry may have been posted: " + postingLookUp(a) +
                                             " before posting it again");
                                   }));
  commands.push_back({{"call", "Call any member of any class by name (late binding)", {"CLASS", "MEMBER", "ARG..."}, 2,
                       {{"let", "", "assign the argument to the property and read it back"},
                        {"csv", "", "CSV instead of a table, when the member returns a result set"}},
                       "quillmere call ChargeSlip NextCashChargeSlip\nquillmere call Drug SearchDrug AMX500 20",
                       "Arguments are text, converted to each parameter's type as an automation client's\n"
                       "would be; @null, @empty and @omit stand for Null, Empty and a left-out argument;\n"
                       "@@x is the text @x."},
                      true, call, {}, callChanges});
}

}  // namespace quillmere::cli
