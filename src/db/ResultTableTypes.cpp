// The data type of a column as ADO's Field reports it, from what each
// provider knows: SQLite's declared type (or, without one, the values'
// type) and ODBC's SQL type.
//
// Clients compare Field.Type with ADO's DataTypeEnum (adVarWChar 202,
// adInteger 3, ...) and size their displays from DefinedSize, so these are
// the numbers ADO's own providers report for the same SQL types.
#include <algorithm>
#include <cctype>
#include <string>

#include "db/ResultTable.h"

namespace quillmere::db {

namespace {

// DataTypeEnum
constexpr std::int32_t adSmallInt = 2, adInteger = 3, adSingle = 4, adDouble = 5, adCurrency = 6,
                       adBoolean = 11, adUnsignedTinyInt = 17, adBigInt = 20, adGUID = 72,
                       adBinary = 128, adChar = 129, adWChar = 130, adNumeric = 131, adDBDate = 133,
                       adDBTime = 134, adDBTimeStamp = 135, adVarChar = 200, adLongVarChar = 201,
                       adVarWChar = 202, adLongVarWChar = 203, adVarBinary = 204, adLongVarBinary = 205;

// Size in bytes and precision of the fixed-size types; texts and binaries
// take their size from the column.
struct Fixed {
  std::int32_t type, size;
  std::uint8_t precision, scale;
};
constexpr Fixed kFixed[] = {
    {adSmallInt, 2, 5, 255},      {adInteger, 4, 10, 255},     {adBigInt, 8, 19, 255},
    {adUnsignedTinyInt, 1, 3, 255}, {adBoolean, 2, 255, 255},  {adSingle, 4, 7, 255},
    {adDouble, 8, 15, 255},       {adCurrency, 8, 19, 255},    {adDBTimeStamp, 16, 23, 3},
    {adDBDate, 6, 10, 255},       {adDBTime, 6, 8, 255},       {adGUID, 16, 255, 255},
};

ColumnType typed(std::int32_t type, std::int32_t size = -1) {
  ColumnType t;
  t.type = type;
  t.definedSize = size;
  for (const Fixed& f : kFixed)
    if (f.type == type) {
      t.definedSize = f.size;
      t.precision = f.precision;
      t.scale = f.scale;
    }
  return t;
}

ColumnType numeric(std::int64_t precision, std::int64_t scale) {
  ColumnType t;
  t.type = adNumeric;
  t.definedSize = 19;
  t.precision = static_cast<std::uint8_t>(std::clamp<std::int64_t>(precision, 1, 38));
  t.scale = static_cast<std::uint8_t>(std::clamp<std::int64_t>(scale, 0, t.precision));
  return t;
}

std::int32_t clampSize(std::uint64_t size) {
  return size > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int32_t>(size);
}

// "NVARCHAR ( 40 )" as name "NVARCHAR" and the numbers in the parentheses.
struct Declared {
  std::string name;
  std::int64_t args[2] = {-1, -1};
};

Declared parse(TextView text) {
  Declared d;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != u'('; ++i) {
    const char16_t c = text[i];
    if (c > 0x7F) continue;
    const char a = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (a == ' ' || a == '\t') {
      if (!d.name.empty() && d.name.back() != ' ') d.name += ' ';
    } else {
      d.name += a;
    }
  }
  while (!d.name.empty() && d.name.back() == ' ') d.name.pop_back();
  int arg = 0;
  for (++i; i < text.size() && text[i] != u')' && arg < 2; ++i) {
    if (text[i] == u',') {
      ++arg;
    } else if (text[i] >= u'0' && text[i] <= u'9') {
      std::int64_t& v = d.args[arg];
      v = std::min<std::int64_t>((v < 0 ? 0 : v) * 10 + (text[i] - u'0'), 0x7FFFFFFF);
    }
  }
  return d;
}

}  // namespace

ColumnType ColumnType::fromDeclared(TextView declared) {
  const Declared d = parse(declared);
  if (d.name.empty()) return {};
  const std::int64_t n = d.args[0];
  const std::int32_t length = n > 0 ? static_cast<std::int32_t>(n) : -1;
  struct Named {
    const char* name;
    std::int32_t type;
  };
  static constexpr Named kNames[] = {
      {"INT", adInteger},        {"INTEGER", adInteger},          {"SMALLINT", adSmallInt},
      {"TINYINT", adUnsignedTinyInt}, {"BIGINT", adBigInt},       {"BIT", adBoolean},
      {"BOOLEAN", adBoolean},    {"REAL", adDouble},              {"FLOAT", adDouble},
      {"DOUBLE", adDouble},      {"DOUBLE PRECISION", adDouble},  {"MONEY", adCurrency},
      {"SMALLMONEY", adCurrency}, {"DATETIME", adDBTimeStamp},    {"DATETIME2", adDBTimeStamp},
      {"SMALLDATETIME", adDBTimeStamp}, {"TIMESTAMP", adDBTimeStamp}, {"DATE", adDBDate},
      {"TIME", adDBTime},        {"UNIQUEIDENTIFIER", adGUID},    {"CHAR", adChar},
      {"CHARACTER", adChar},     {"NCHAR", adWChar},              {"VARCHAR", adVarChar},
      {"NVARCHAR", adVarWChar},  {"TEXT", adVarWChar},            {"NTEXT", adLongVarWChar},
      {"CLOB", adLongVarWChar},
  };
  for (const Named& k : kNames) {
    if (d.name != k.name) continue;
    switch (k.type) {
      case adChar:
      case adWChar: return typed(k.type, length > 0 ? length : 1);
      case adVarChar:
      case adVarWChar: return typed(k.type, length);
      case adLongVarWChar: {
        ColumnType t = typed(k.type, 0x3FFFFFFF);
        return t;
      }
      default: return typed(k.type);
    }
  }
  if (d.name == "DECIMAL" || d.name == "NUMERIC") return numeric(n > 0 ? n : 18, d.args[1] > 0 ? d.args[1] : 0);
  // SQLite's affinity rules, in its order. A BLOB reaches the client as
  // hexadecimal text, so it is a text here too.
  auto has = [&](const char* part) { return d.name.find(part) != std::string::npos; };
  if (has("INT")) return typed(adInteger);
  if (has("CHAR") || has("CLOB") || has("TEXT") || has("BLOB")) return typed(adVarWChar, length);
  if (has("REAL") || has("FLOA") || has("DOUB")) return typed(adDouble);
  return numeric(18, 0);
}

ColumnType ColumnType::fromSql(std::int16_t sqlType, std::uint64_t columnSize, std::int16_t decimalDigits,
                               std::int16_t nullable) {
  // The SQL type codes of sql.h / sqlext.h.
  ColumnType t;
  const std::int32_t size = clampSize(columnSize);
  switch (sqlType) {
    case 1: t = typed(adChar, size); break;            // SQL_CHAR
    case 12: t = typed(adVarChar, size); break;        // SQL_VARCHAR
    case -1: t = typed(adLongVarChar, size); break;    // SQL_LONGVARCHAR
    case -8: t = typed(adWChar, size); break;          // SQL_WCHAR
    case -9: t = typed(adVarWChar, size); break;       // SQL_WVARCHAR
    case -10: t = typed(adLongVarWChar, size); break;  // SQL_WLONGVARCHAR
    case -6: t = typed(adUnsignedTinyInt); break;      // SQL_TINYINT
    case 5: t = typed(adSmallInt); break;              // SQL_SMALLINT
    case 4: t = typed(adInteger); break;               // SQL_INTEGER
    case -5: t = typed(adBigInt); break;               // SQL_BIGINT
    case -7: t = typed(adBoolean); break;              // SQL_BIT
    case 7: t = typed(adSingle); break;                // SQL_REAL
    case 6:                                            // SQL_FLOAT
    case 8: t = typed(adDouble); break;                // SQL_DOUBLE
    case 2:                                            // SQL_NUMERIC
    case 3:                                            // SQL_DECIMAL
      // SQL Server's money (19,4) and smallmoney (10,4) arrive as decimals.
      if (decimalDigits == 4 && (columnSize == 19 || columnSize == 10)) t = typed(adCurrency);
      else t = numeric(static_cast<std::int64_t>(std::min<std::uint64_t>(columnSize, 38)), decimalDigits);
      break;
    case 9:                                            // SQL_DATE
    case 91: t = typed(adDBDate); break;               // SQL_TYPE_DATE
    case 10:                                           // SQL_TIME
    case 92: t = typed(adDBTime); break;               // SQL_TYPE_TIME
    case 11:                                           // SQL_TIMESTAMP
    case 93:                                           // SQL_TYPE_TIMESTAMP
      t = typed(adDBTimeStamp);
      if (decimalDigits >= 0 && decimalDigits <= 7) t.scale = static_cast<std::uint8_t>(decimalDigits);
      break;
    case -11: t = typed(adGUID); break;                // SQL_GUID
    // Binary values reach the client as hexadecimal text, but the column's
    // type is still what the server says it is.
    case -2: t = typed(adBinary, size); break;         // SQL_BINARY
    case -3: t = typed(adVarBinary, size); break;      // SQL_VARBINARY
    case -4: t = typed(adLongVarBinary, size); break;  // SQL_LONGVARBINARY
    default: return {};
  }
  t.nullable = nullable != 0;
  return t;
}

ColumnType ColumnType::fromValue(VarType valueType) {
  switch (valueType) {
    case VarType::Int16: return typed(adSmallInt);
    case VarType::Int32: return typed(adInteger);
    case VarType::Int64: return typed(adBigInt);
    case VarType::Double: return typed(adDouble);
    case VarType::Currency: return typed(adCurrency);
    case VarType::Date: return typed(adDBTimeStamp);
    case VarType::Bool: return typed(adBoolean);
    case VarType::Decimal: return numeric(28, 0);
    default: return typed(adVarWChar);
  }
}

}  // namespace quillmere::db
