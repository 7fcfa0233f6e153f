// A class's stored value properties, read off its member table, so that a
// check covers every property the class declares and no test keeps a list of
// them: fresh values, each let read back through its own get and through no
// other, and a preset of every property that no row holds.
// The properties are reached through the table's own slots, which run the
// class's C++ accessors.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "automation/ClassInfo.h"
#include "quillmere/Object.h"
#include "quillmere/Text.h"
#include "quillmere/Variant.h"
#include "support/Printers.h"

namespace quillmere::test {

// Properties a client both reads and lets, without parameters, of a value
// type: the stored ones.
inline std::vector<const automation::Member*> valueProperties(const automation::ClassInfo& info) {
  using automation::InvokeKind;
  std::vector<const automation::Member*> out;
  for (const automation::Member& m : info.members) {
    if (!m.isProperty() || !m.params.empty() || m.type == automation::ValueType::Object) continue;
    const automation::Slot* get = m.slotFor(InvokeKind::PropertyGet);
    const automation::Slot* let = m.slotFor(InvokeKind::PropertyLet);
    if (get && get->kind == InvokeKind::PropertyGet && let && let->kind == InvokeKind::PropertyLet)
      out.push_back(&m);
  }
  return out;
}

inline std::vector<const automation::Member*> valueProperties(const Object& obj) {
  return valueProperties(*obj.classInfo());
}

inline Variant getProperty(Object& obj, const automation::Member& m) {
  return m.slotFor(automation::InvokeKind::PropertyGet)->invoke(obj, {});
}

inline void letProperty(Object& obj, const automation::Member& m, const Variant& value) {
  const Variant args[] = {value};
  m.slotFor(automation::InvokeKind::PropertyLet)->invoke(obj, std::span<const Variant>(args));
}

inline std::string nameOf(const automation::Member& m) { return toUtf8(m.name); }

// The value a fresh object holds and a preset that no row or test value
// holds, in the property's own type.
inline Variant freshValue(automation::ValueType type) {
  switch (type) {
    case automation::ValueType::Text: return Variant(Text());
    case automation::ValueType::Bool: return Variant(false);
    case automation::ValueType::Int16: return Variant(std::int16_t{0});
    default: return Variant(0.0);
  }
}

inline Variant presetValue(automation::ValueType type) {
  switch (type) {
    case automation::ValueType::Text: return Variant(Text(u"old"));
    case automation::ValueType::Bool: return Variant(true);
    case automation::ValueType::Int16: return Variant(std::int16_t{-1});
    default: return Variant(-1.0);
  }
}

// Equal in type and value (texts unit for unit).
inline bool sameValue(const Variant& a, const Variant& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case VarType::Text: return a.text() == b.text();
    case VarType::Bool: return a.boolean() == b.boolean();
    case VarType::Int16: return a.int16() == b.int16();
    case VarType::Double: return a.dbl() == b.dbl();
    default: return false;
  }
}

// Every stored property set to its preset value, so that what a lookup
// changed and what it left alone both show. Flags take the value given, for
// a row whose flags are mostly true.
inline void presetAll(Object& obj, bool flags = true) {
  for (const auto* m : valueProperties(obj))
    letProperty(obj, *m, m->type == automation::ValueType::Bool ? Variant(flags) : presetValue(m->type));
}

inline void expectFresh(Object& obj) {
  for (const auto* m : valueProperties(obj))
    EXPECT_TRUE(sameValue(getProperty(obj, *m), freshValue(m->type)))
        << nameOf(*m) << " is " << testing::PrintToString(getProperty(obj, *m));
}

// A distinct value per property, blanks on both sides of every text, so a
// let that lands in another field or a get that trims shows.
inline Variant distinctValue(const automation::Member& m, int index) {
  switch (m.type) {
    case automation::ValueType::Text: return Variant(u"  " + Text(m.name) + u" \t ");
    case automation::ValueType::Int16: return Variant(static_cast<std::int16_t>(-7 + 1000 * (index + 1)));
    default: return Variant(0.25 + index + 1);
  }
}

inline void expectRoundTrips(Object& obj) {
  const auto properties = valueProperties(obj);
  std::vector<const automation::Member*> bools;
  int index = 0;
  for (const auto* m : properties) {
    if (m->type == automation::ValueType::Bool)
      bools.push_back(m);
    else
      letProperty(obj, *m, distinctValue(*m, index++));
  }
  index = 0;
  for (const auto* m : properties) {
    if (m->type == automation::ValueType::Bool) continue;
    EXPECT_TRUE(sameValue(getProperty(obj, *m), distinctValue(*m, index++)))
        << nameOf(*m) << " is " << testing::PrintToString(getProperty(obj, *m));
  }
  // Booleans can only be told apart one at a time.
  for (const auto* p : bools) {
    letProperty(obj, *p, Variant(true));
    for (const auto* q : bools)
      EXPECT_EQ(getProperty(obj, *q).boolean(), q == p) << nameOf(*p) << " set, " << nameOf(*q) << " read";
    letProperty(obj, *p, Variant(false));
  }
}

}  // namespace quillmere::test
