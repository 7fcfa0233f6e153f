// SPDX-License-Identifier: MIT
//
// Variant: an automation VARIANT in portable form.
//
// The type codes are those of the automation VARTYPE, so the Windows server
// maps a Variant onto a VARIANT without a table, and so do the ODBC and SQLite
// providers when they hand column values up. "Missing" is an optional
// argument the caller left out (VT_ERROR holding DISP_E_PARAMNOTFOUND).
#pragma once

#include <cstdint>
#include <variant>

#include "quillmere/Object.h"
#include "quillmere/Text.h"
#include "quillmere/Export.h"

namespace quillmere {

enum class VarType : std::uint16_t {
  Empty = 0,
  Null = 1,
  Int16 = 2,
  Int32 = 3,
  Double = 5,
  Currency = 6,
  Date = 7,
  Text = 8,
  Object = 9,
  Missing = 10,  // VT_ERROR / DISP_E_PARAMNOTFOUND
  Bool = 11,
  Decimal = 14,
  Int64 = 20,
};

// The automation DECIMAL: a 96-bit unsigned magnitude scaled by 10^-scale.
struct QUILLMERE_API Decimal {
  std::uint8_t scale = 0;  // 0..28
  bool negative = false;
  std::uint32_t hi = 0;  // bits 64..95 of the magnitude
  std::uint64_t lo = 0;  // bits 0..63
  friend bool operator==(const Decimal&, const Decimal&) = default;
};

// Currency: a 64-bit integer counting ten-thousandths.
struct QUILLMERE_API Currency {
  std::int64_t units = 0;
  friend bool operator==(const Currency&, const Currency&) = default;
};

class QUILLMERE_API Variant {
 public:
  Variant() noexcept = default;
  Variant(std::int16_t v) noexcept : type_(VarType::Int16), v_(v) {}
  Variant(std::int32_t v) noexcept : type_(VarType::Int32), v_(v) {}
  Variant(std::int64_t v) noexcept : type_(VarType::Int64), v_(v) {}
  Variant(double v) noexcept : type_(VarType::Double), v_(v) {}
  Variant(bool v) noexcept : type_(VarType::Bool), v_(v) {}
  Variant(Currency v) noexcept : type_(VarType::Currency), v_(v.units) {}
  Variant(const Decimal& v) noexcept : type_(VarType::Decimal), v_(v) {}
  // cppcheck-suppress passedByValue ; a sink: the text is moved in, one copy at most
  Variant(Text v) noexcept : type_(VarType::Text), v_(std::move(v)) {}
  Variant(TextView v) : type_(VarType::Text), v_(std::in_place_type<Text>, v) {}
  Variant(const char16_t* v) : type_(VarType::Text), v_(Text(v)) {}
  template <class T>
  Variant(RefPtr<T> obj) noexcept : type_(VarType::Object), v_(RefPtr<Object>(std::move(obj))) {}
  // Deleted so that a narrow string or a pointer never becomes a boolean.
  Variant(const char*) = delete;
  Variant(const void*) = delete;

  static Variant null() noexcept { return Variant(VarType::Null); }
  static Variant missing() noexcept { return Variant(VarType::Missing); }
  static Variant date(double days) noexcept {
    Variant v(days);
    v.type_ = VarType::Date;
    return v;
  }
  static Variant nothing() noexcept { return Variant(RefPtr<Object>()); }

  VarType type() const noexcept { return type_; }
  bool isEmpty() const noexcept { return type_ == VarType::Empty; }
  bool isNull() const noexcept { return type_ == VarType::Null; }
  bool isMissing() const noexcept { return type_ == VarType::Missing; }
  bool isNumeric() const noexcept;  // integer, double, currency, decimal, bool, date

  // Raw access; the caller has checked type(). Conversions live in Convert.h.
  std::int16_t int16() const { return std::get<std::int16_t>(v_); }
  std::int32_t int32() const { return std::get<std::int32_t>(v_); }
  std::int64_t int64() const { return std::get<std::int64_t>(v_); }
  double dbl() const { return std::get<double>(v_); }  // Double and Date
  bool boolean() const { return std::get<bool>(v_); }
  Currency currency() const { return Currency{std::get<std::int64_t>(v_)}; }
  const Decimal& decimal() const { return std::get<Decimal>(v_); }
  const Text& text() const { return std::get<Text>(v_); }
  const RefPtr<Object>& object() const { return std::get<RefPtr<Object>>(v_); }

  // Same type and same value (texts by units, objects by identity).
  friend bool operator==(const Variant& a, const Variant& b) noexcept {
    return a.type_ == b.type_ && a.v_ == b.v_;
  }

 private:
  explicit Variant(VarType t) noexcept : type_(t) {}

  VarType type_ = VarType::Empty;
  std::variant<std::monostate, std::int16_t, std::int32_t, std::int64_t, double, bool, Decimal, Text,
               RefPtr<Object>>
      v_;
};

}  // namespace quillmere
