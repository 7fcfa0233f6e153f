// UInt128 against the compiler's own unsigned __int128, over edge values and
// a fixed pseudo-random sample: every operation the Decimal conversions use
// must give the native type's result bit for bit, since the 32-bit Windows
// build runs those conversions on UInt128 alone.
#include "core/UInt128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#ifdef __SIZEOF_INT128__

namespace {

using quillmere::UInt128;
__extension__ typedef unsigned __int128 Native;

Native native(UInt128 v) { return (static_cast<Native>(v.high()) << 64) | v.low(); }
UInt128 ours(Native v) { return (UInt128(static_cast<std::uint64_t>(v >> 64)) << 64) | static_cast<std::uint64_t>(v); }

std::vector<Native> sample() {
  const Native max = ~static_cast<Native>(0);
  std::vector<Native> values = {0,
                                1,
                                2,
                                9,
                                10,
                                0xFFFFFFFFu,
                                0x100000000u,
                                ~std::uint64_t{0},
                                static_cast<Native>(1) << 64,
                                (static_cast<Native>(1) << 64) + 1,
                                static_cast<Native>(1) << 96,
                                (static_cast<Native>(1) << 96) - 1,
                                static_cast<Native>(1) << 126,
                                static_cast<Native>(1) << 127,
                                max,
                                max - 1};
  std::mt19937_64 gen(20261222);
  for (int i = 0; i < 200; ++i) {
    Native v = (static_cast<Native>(gen()) << 64) | gen();
    values.push_back(v >> (gen() % 128));
  }
  return values;
}

TEST(UInt128, ArithmeticMatchesTheNativeType) {
  const auto values = sample();
  for (Native a : values) {
    for (Native b : values) {
      const UInt128 x = ours(a), y = ours(b);
      ASSERT_TRUE(native(x + y) == a + b);
      ASSERT_TRUE(native(x - y) == a - b);
      ASSERT_TRUE(native(x * y) == a * b);
      if (b != 0) {
        ASSERT_TRUE(native(x / y) == a / b);
        ASSERT_TRUE(native(x % y) == a % b);
      }
      ASSERT_EQ(x < y, a < b);
      ASSERT_EQ(x == y, a == b);
      ASSERT_EQ(x >= y, a >= b);
      ASSERT_TRUE(native(x & y) == (a & b));
      ASSERT_TRUE(native(x | y) == (a | b));
    }
  }
}

TEST(UInt128, ShiftsAndConversionsMatchTheNativeType) {
  for (Native a : sample()) {
    const UInt128 x = ours(a);
    for (unsigned n : {0u, 1u, 31u, 32u, 63u, 64u, 65u, 96u, 127u}) {
      ASSERT_TRUE(native(x << n) == a << n) << n;
      ASSERT_TRUE(native(x >> n) == a >> n) << n;
    }
    ASSERT_EQ(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(a));
    ASSERT_EQ(static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(a));
    ASSERT_EQ(static_cast<bool>(x), a != 0);
  }
  // A negative value wraps as it does for the native type.
  EXPECT_TRUE(native(UInt128(std::int64_t{-5})) == static_cast<Native>(std::int64_t{-5}));
  EXPECT_TRUE(native(UInt128(-1)) == ~static_cast<Native>(0));
}

TEST(UInt128, WorksInConstantExpressions) {
  constexpr UInt128 limit = UInt128(1) << 96;
  static_assert(limit / 10 * 10 + limit % 10 == limit);
  static_assert((limit >> 96) == UInt128(1));
  SUCCEED();
}

}  // namespace

#endif
