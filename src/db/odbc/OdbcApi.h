// The ODBC C interface as the provider includes it, on both platforms.
//
// On Windows sql.h needs windows.h first; elsewhere unixODBC's headers stand
// alone. SQLWCHAR is a 16-bit unit on both (wchar_t on Windows, unsigned
// short in unixODBC's default build), which is what lets Text travel to the
// wide functions unit for unit. A unixODBC built with SQL_WCHART_CONVERT
// would make it 32-bit and break that, so the build refuses it.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

#include <sql.h>
#include <sqlext.h>

#include <string>

#include "quillmere/Text.h"

static_assert(sizeof(SQLWCHAR) == 2, "the ODBC provider needs a 16-bit SQLWCHAR (build without SQL_WCHART_CONVERT)");
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));

namespace quillmere::db::odbc {

// The source of every error the provider raises.
inline constexpr char16_t kOdbcSource[] = u"Quillmere ODBC";

// The column types SQL Server's drivers report beyond the standard ones.
inline constexpr SQLSMALLINT kSsVariant = -150;
inline constexpr SQLSMALLINT kSsUdt = -151;
inline constexpr SQLSMALLINT kSsXml = -152;
inline constexpr SQLSMALLINT kSsTime2 = -154;
inline constexpr SQLSMALLINT kSsTimestampOffset = -155;

using WideString = std::basic_string<SQLWCHAR>;

// Unit-for-unit copies; a copy rather than a cast keeps clear of aliasing
// between char16_t and the platform's SQLWCHAR.
inline WideString toWide(TextView text) { return WideString(text.begin(), text.end()); }
inline Text fromWide(const SQLWCHAR* units, std::size_t count) { return Text(units, units + count); }

}  // namespace quillmere::db::odbc
