// Tables of a record class's plain properties, so that one check covers
// every property: fresh values, and each let read back through its own get
// and through no other.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quillmere/Object.h"
#include "quillmere/Text.h"
#include "support/Printers.h"

namespace quillmere::test {

template <class T, class V, class Arg = V>
struct Property {
  const char* name;
  V (T::*get)() const;
  void (T::*set)(Arg);
};

template <class T>
struct PropertyTable {
  std::vector<Property<T, Text, const Text&>> texts;
  std::vector<Property<T, double>> doubles;
  std::vector<Property<T, std::int16_t>> int16s;
  std::vector<Property<T, bool>> bools;
};

template <class T>
void expectFresh(const T& obj, const PropertyTable<T>& table) {
  for (const auto& p : table.texts) EXPECT_EQ((obj.*p.get)(), u"") << p.name;
  for (const auto& p : table.doubles) EXPECT_EQ((obj.*p.get)(), 0.0) << p.name;
  for (const auto& p : table.int16s) EXPECT_EQ((obj.*p.get)(), 0) << p.name;
  for (const auto& p : table.bools) EXPECT_FALSE((obj.*p.get)()) << p.name;
}

// A distinct value per property, blanks on both sides of every text, so a
// let that lands in another field or a get that trims shows.
inline Text distinctText(const char* name) { return u"  " + fromUtf8(name) + u" \t "; }

template <class T>
void expectRoundTrips(T& obj, const PropertyTable<T>& table) {
  double d = 0.25;
  std::int16_t i = -7;
  for (const auto& p : table.texts) (obj.*p.set)(distinctText(p.name));
  for (const auto& p : table.doubles) (obj.*p.set)(d += 1.0);
  for (const auto& p : table.int16s) (obj.*p.set)(i += 1000);

  d = 0.25;
  i = -7;
  for (const auto& p : table.texts) EXPECT_EQ((obj.*p.get)(), distinctText(p.name)) << p.name;
  for (const auto& p : table.doubles) EXPECT_EQ((obj.*p.get)(), d += 1.0) << p.name;
  for (const auto& p : table.int16s) EXPECT_EQ((obj.*p.get)(), i += 1000) << p.name;

  // Booleans can only be told apart one at a time.
  for (const auto& p : table.bools) {
    (obj.*p.set)(true);
    for (const auto& q : table.bools) EXPECT_EQ((obj.*q.get)(), &q == &p) << p.name << " set, " << q.name << " read";
    (obj.*p.set)(false);
  }
}

}  // namespace quillmere::test
