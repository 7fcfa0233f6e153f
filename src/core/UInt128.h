// UInt128: unsigned 128-bit arithmetic for targets whose compiler has no
// unsigned __int128 (32-bit x86, which the 32-bit Windows DLL is built for).
//
// The Decimal conversions need a 96-bit magnitude plus room to scale it, and
// use the native type where there is one. This class offers the same
// operations with the same modular results, so that code reads alike on both.
// Division is bit by bit: Decimal conversions are rare and short.
#pragma once

#include <cstdint>
#include <type_traits>

namespace quillmere {

class UInt128 {
 public:
  constexpr UInt128() noexcept = default;
  // Like the native type: a negative value wraps modulo 2^128.
  template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
  constexpr UInt128(T v) noexcept  // NOLINT(google-explicit-constructor): behaves as an integer
      : hi_(std::is_signed_v<T> && v < 0 ? ~std::uint64_t{0} : 0), lo_(static_cast<std::uint64_t>(v)) {}

  template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
  explicit constexpr operator T() const noexcept {
    return static_cast<T>(lo_);
  }
  explicit constexpr operator bool() const noexcept { return (hi_ | lo_) != 0; }

  constexpr std::uint64_t high() const noexcept { return hi_; }
  constexpr std::uint64_t low() const noexcept { return lo_; }

  friend constexpr bool operator==(UInt128 a, UInt128 b) noexcept { return a.hi_ == b.hi_ && a.lo_ == b.lo_; }
  friend constexpr bool operator!=(UInt128 a, UInt128 b) noexcept { return !(a == b); }
  friend constexpr bool operator<(UInt128 a, UInt128 b) noexcept {
    return a.hi_ != b.hi_ ? a.hi_ < b.hi_ : a.lo_ < b.lo_;
  }
  friend constexpr bool operator>(UInt128 a, UInt128 b) noexcept { return b < a; }
  friend constexpr bool operator<=(UInt128 a, UInt128 b) noexcept { return !(b < a); }
  friend constexpr bool operator>=(UInt128 a, UInt128 b) noexcept { return !(a < b); }

  friend constexpr UInt128 operator+(UInt128 a, UInt128 b) noexcept {
    std::uint64_t lo = a.lo_ + b.lo_;
    return make(a.hi_ + b.hi_ + (lo < a.lo_ ? 1 : 0), lo);
  }
  friend constexpr UInt128 operator-(UInt128 a, UInt128 b) noexcept {
    return make(a.hi_ - b.hi_ - (a.lo_ < b.lo_ ? 1 : 0), a.lo_ - b.lo_);
  }
  friend constexpr UInt128 operator*(UInt128 a, UInt128 b) noexcept {
    UInt128 low = mul64(a.lo_, b.lo_);
    return make(low.hi_ + a.lo_ * b.hi_ + a.hi_ * b.lo_, low.lo_);
  }
  friend constexpr UInt128 operator/(UInt128 a, UInt128 b) noexcept { return divmod(a, b, false); }
  friend constexpr UInt128 operator%(UInt128 a, UInt128 b) noexcept { return divmod(a, b, true); }
  friend constexpr UInt128 operator&(UInt128 a, UInt128 b) noexcept { return make(a.hi_ & b.hi_, a.lo_ & b.lo_); }
  friend constexpr UInt128 operator|(UInt128 a, UInt128 b) noexcept { return make(a.hi_ | b.hi_, a.lo_ | b.lo_); }
  friend constexpr UInt128 operator<<(UInt128 a, unsigned n) noexcept {
    n &= 127;
    if (n == 0) return a;
    if (n >= 64) return make(a.lo_ << (n - 64), 0);
    return make((a.hi_ << n) | (a.lo_ >> (64 - n)), a.lo_ << n);
  }
  friend constexpr UInt128 operator>>(UInt128 a, unsigned n) noexcept {
    n &= 127;
    if (n == 0) return a;
    if (n >= 64) return make(0, a.hi_ >> (n - 64));
    return make(a.hi_ >> n, (a.lo_ >> n) | (a.hi_ << (64 - n)));
  }

  constexpr UInt128& operator+=(UInt128 b) noexcept { return *this = *this + b; }
  constexpr UInt128& operator-=(UInt128 b) noexcept { return *this = *this - b; }
  constexpr UInt128& operator*=(UInt128 b) noexcept { return *this = *this * b; }
  constexpr UInt128& operator/=(UInt128 b) noexcept { return *this = *this / b; }
  constexpr UInt128& operator%=(UInt128 b) noexcept { return *this = *this % b; }
  constexpr UInt128& operator<<=(unsigned n) noexcept { return *this = *this << n; }
  constexpr UInt128& operator>>=(unsigned n) noexcept { return *this = *this >> n; }
  constexpr UInt128& operator++() noexcept { return *this += 1; }

 private:
  static constexpr UInt128 make(std::uint64_t hi, std::uint64_t lo) noexcept {
    UInt128 r;
    r.hi_ = hi;
    r.lo_ = lo;
    return r;
  }

  // The full 128-bit product of two 64-bit values, from 32-bit halves.
  static constexpr UInt128 mul64(std::uint64_t a, std::uint64_t b) noexcept {
    const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return make(p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu));
  }

  // Division by zero yields zero, where the native type would trap; callers
  // never divide by zero.
  static constexpr UInt128 divmod(UInt128 a, UInt128 b, bool wantRemainder) noexcept {
    if (!b) return UInt128();
    UInt128 q, r;
    for (int bit = 127; bit >= 0; --bit) {
      r = (r << 1) | ((a >> static_cast<unsigned>(bit)) & 1);
      if (r >= b) {
        r -= b;
        q = q | (UInt128(1) << static_cast<unsigned>(bit));
      }
    }
    return wantRemainder ? r : q;
  }

  std::uint64_t hi_ = 0;
  std::uint64_t lo_ = 0;
};

}  // namespace quillmere
