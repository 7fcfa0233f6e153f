// The SQL Server types the test server declares its columns with, and the
// types a real Inventory database gives the columns our procedures return.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "quillmere/Text.h"
#include "quillmere/Variant.h"

namespace quillmere::test::tds {

enum class Wire : std::uint8_t {
  NVarChar,
  VarChar,
  TinyInt,
  SmallInt,
  Int,
  BigInt,
  Bit,
  Float,
  Real,
  Money,
  SmallMoney,
  Decimal,
  Numeric,
  DateTime,
  SmallDateTime,
  DateTime2,
  Date,
  Time,
  UniqueIdentifier,
};

struct SqlType {
  Wire wire = Wire::NVarChar;
  std::uint8_t precision = 0;  // decimal and numeric
  std::uint8_t scale = 0;      // decimal, numeric, time, datetime2

  static constexpr SqlType of(Wire w) { return SqlType{w, 0, 0}; }
  static constexpr SqlType decimal(std::uint8_t p, std::uint8_t s) { return SqlType{Wire::Decimal, p, s}; }
  static constexpr SqlType numeric(std::uint8_t p, std::uint8_t s) { return SqlType{Wire::Numeric, p, s}; }
  static constexpr SqlType time(std::uint8_t s) { return SqlType{Wire::Time, 0, s}; }
  static constexpr SqlType datetime2(std::uint8_t s) { return SqlType{Wire::DateTime2, 0, s}; }
};

// The declared type of an Inventory column that the procedures return, by
// name (case-insensitive); nothing for a column the table does not know.
std::optional<SqlType> inventoryColumnType(TextView columnName);

// The type SQL Server would give a computed column holding this value.
SqlType typeOfValue(const Variant& value);

}  // namespace quillmere::test::tds
