// An early-bound client calls through vtable slots it was compiled against,
// so a released interface may only grow at its end. Everything else is
// generated from the member tables (the type library, the vtables, the
// registry rows, and the checks of each against the tables), so a row
// moved or retyped in a table would pass them all; only a record of what
// was released can tell. tests/automation/released-interfaces.txt is that
// record: each interface's identity and its slots, in order.
//
// After a release that adds members, append the new slots to the record by
// running this test with QUILLMERE_WRITE_INTERFACES set to a file name and
// copying what it writes; never edit a released line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "automation/Registry.h"
#include "support/Printers.h"

namespace quillmere::automation {
namespace {

const char* typeName(ValueType t) {
  switch (t) {
    case ValueType::Int16: return "Int16";
    case ValueType::Int32: return "Int32";
    case ValueType::Double: return "Double";
    case ValueType::Date: return "Date";
    case ValueType::Text: return "Text";
    case ValueType::Object: return "Object";
    case ValueType::Bool: return "Bool";
    case ValueType::Variant: return "Variant";
    case ValueType::Void: return "Void";
  }
  return "?";
}

const char* kindName(InvokeKind k) {
  switch (k) {
    case InvokeKind::Method: return "method";
    case InvokeKind::PropertyGet: return "get";
    case InvokeKind::PropertyLet: return "let";
    case InvokeKind::PropertySet: return "set";
  }
  return "?";
}

std::string hex(DispId id) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(id));
  return buf;
}

std::string defaultOf(const DefaultValue& d) {
  switch (d.type) {
    case ValueType::Text: return "\"" + test::u8(d.text) + "\"";
    case ValueType::Bool: return d.number != 0 ? "True" : "False";
    default: return std::to_string(d.number);
  }
}

std::string typeOf(ValueType type, const ClassInfo* objectClass) {
  return objectClass != nullptr ? test::u8(objectClass->interfaceName) : typeName(type);
}

// One line a slot: what a compiled client depends on (position, DISPID,
// kind, name, parameter and result types, passing, optionality, defaults).
std::vector<std::string> slotLines(const ClassInfo& info) {
  std::vector<std::string> lines;
  for (const Member& m : info.members) {
    for (const Slot& slot : m.slotsInOrder()) {
      std::ostringstream line;
      line << lines.size() + 1 << ' ' << hex(m.dispid) << ' ' << kindName(slot.kind) << ' '
           << test::u8(m.name) << ' ' << typeOf(m.type, m.objectClass);
      const bool put = slot.kind == InvokeKind::PropertyLet || slot.kind == InvokeKind::PropertySet;
      if (!put && !m.params.empty()) {
        line << " (";
        for (size_t i = 0; i < m.params.size(); ++i) {
          const Param& p = m.params[i];
          line << (i ? "; " : "") << test::u8(p.name) << ' ' << typeName(p.type)
               << (p.passing == Passing::ByRef ? " ref" : " value");
          if (p.optionality == Optionality::WithDefault) line << " optional " << defaultOf(p.defaultValue);
          if (p.optionality == Optionality::WithoutDefault) line << " optional";
        }
        line << ')';
      }
      lines.push_back(line.str());
    }
  }
  return lines;
}

struct Interface {
  std::string heading;  // "interface _Drug IID class Drug CLSID"
  std::vector<std::string> slots;
};

std::string headingOf(const ClassInfo& info) {
  std::string h = "interface " + test::u8(info.interfaceName) + ' ' + test::u8(guidToText(info.iid));
  if (!info.clsid.isNull()) h += " class " + test::u8(info.name) + ' ' + test::u8(guidToText(info.clsid));
  return h;
}

std::string libraryLine() {
  return "library " + test::u8(kLibrary.name) + ' ' + test::u8(guidToText(kLibrary.libid)) + ' ' +
         std::to_string(kLibrary.majorVersion) + '.' + std::to_string(kLibrary.minorVersion);
}

// Every interface of the library by name, in the type library's order.
std::vector<std::pair<std::string, Interface>> current() {
  std::vector<std::pair<std::string, Interface>> all;
  for (auto classes : {creatableClasses(), resultSetInterfaces()})
    for (const ClassInfo* info : classes)
      all.push_back({test::u8(info->interfaceName), Interface{headingOf(*info), slotLines(*info)}});
  return all;
}

// The record's text for the interfaces as they are now.
std::string listing(const std::vector<std::pair<std::string, Interface>>& interfaces) {
  std::string out = libraryLine() + "\n";
  for (const auto& [name, i] : interfaces) {
    out += "\n" + i.heading + "\n";
    for (const std::string& line : i.slots) out += line + "\n";
  }
  return out;
}

// The record: a library line, then per interface a heading line and its
// slot lines; blank lines and lines starting with # are comments.
struct Record {
  std::string library;
  std::vector<std::pair<std::string, Interface>> interfaces;  // by name, in the file's order
};

Record readRecord(const std::filesystem::path& path) {
  std::ifstream in(path);
  Record r;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("library ", 0) == 0) {
      r.library = line;
    } else if (line.rfind("interface ", 0) == 0) {
      const std::string name = line.substr(10, line.find(' ', 10) - 10);
      r.interfaces.push_back({name, Interface{line, {}}});
    } else if (!r.interfaces.empty()) {
      r.interfaces.back().second.slots.push_back(line);
    }
  }
  return r;
}

TEST(ReleasedInterfaces, EveryReleasedSlotStaysWhereClientsWereCompiledToFindIt) {
  const std::vector<std::pair<std::string, Interface>> interfaces = current();
  if (const char* out = std::getenv("QUILLMERE_WRITE_INTERFACES")) std::ofstream(out) << listing(interfaces);
  const Record released =
      readRecord(std::filesystem::path(QUILLMERE_SOURCE_DIR) / "tests/automation/released-interfaces.txt");
  ASSERT_FALSE(released.interfaces.empty()) << "the record of released interfaces is missing or empty";
  EXPECT_EQ(libraryLine(), released.library) << "the type library's identity or version changed";

  const std::map<std::string, Interface> now(interfaces.begin(), interfaces.end());
  for (const auto& [name, was] : released.interfaces) {
    SCOPED_TRACE(name);
    const auto it = now.find(name);
    ASSERT_NE(it, now.end()) << "a released interface is gone";
    const Interface& is = it->second;
    EXPECT_EQ(is.heading, was.heading) << "a released interface's IID, class or CLSID changed";
    ASSERT_GE(is.slots.size(), was.slots.size()) << "released slots were removed";
    for (size_t s = 0; s < was.slots.size(); ++s)
      ASSERT_EQ(is.slots[s], was.slots[s])
          << "slot " << s + 1 << " differs from the released interface: a released slot never moves or "
          << "changes; a new member goes at the end of its class's member list";
  }
}

}  // namespace
}  // namespace quillmere::automation
