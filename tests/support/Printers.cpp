// Printing of Variants and their types in test failures.
#include "support/Printers.h"

#include <gtest/gtest-printers.h>

#include <array>
#include <utility>

namespace quillmere {
namespace {

constexpr std::array<std::pair<VarType, const char*>, 13> kTypeNames{{
    {VarType::Empty, "Empty"},
    {VarType::Null, "Null"},
    {VarType::Int16, "Int16"},
    {VarType::Int32, "Int32"},
    {VarType::Double, "Double"},
    {VarType::Currency, "Currency"},
    {VarType::Date, "Date"},
    {VarType::Text, "Text"},
    {VarType::Object, "Object"},
    {VarType::Missing, "Missing"},
    {VarType::Bool, "Bool"},
    {VarType::Decimal, "Decimal"},
    {VarType::Int64, "Int64"},
}};

}  // namespace

void PrintTo(VarType type, std::ostream* os) {
  for (const auto& [t, name] : kTypeNames) {
    if (t == type) {
      *os << name;
      return;
    }
  }
  *os << "VarType(" << static_cast<int>(type) << ")";
}

void PrintTo(const Variant& value, std::ostream* os) {
  PrintTo(value.type(), os);
  switch (value.type()) {
    case VarType::Int16: *os << ' ' << value.int16(); break;
    case VarType::Int32: *os << ' ' << value.int32(); break;
    case VarType::Int64: *os << ' ' << value.int64(); break;
    case VarType::Double:
    case VarType::Date: *os << ' ' << testing::PrintToString(value.dbl()); break;
    case VarType::Bool: *os << (value.boolean() ? " true" : " false"); break;
    case VarType::Currency: *os << ' ' << value.currency().units << "/10000"; break;
    case VarType::Text:
      *os << ' ';
      // A megabyte of text helps nobody: show its length and its start.
      if (value.text().size() > 200) {
        *os << testing::PrintToString(value.text().substr(0, 200)) << "... (" << value.text().size()
            << " units)";
      } else {
        *os << testing::PrintToString(value.text());
        // gtest escapes everything beyond ASCII; show it as it reads, too.
        for (char16_t c : value.text()) {
          if (c >= 0x80) {
            *os << " (\"" << toUtf8(value.text()) << "\")";
            break;
          }
        }
      }
      break;
    case VarType::Object: *os << (value.object() ? " (object)" : " Nothing"); break;
    default: break;
  }
}

}  // namespace quillmere
