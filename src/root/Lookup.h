// The lookup recipe shared by every Search of the record classes.
//
// A lookup opens a fresh client-side, read-only result set of its own over
// the shared connection, reads at most the first row and closes it again.
// The result set (db::LookupRows) is a value local to the member, so a
// failure part way through still releases it, and releasing closes it.
//
// Where a row is stored column by column into properties, the mapping is a
// table of ColumnBinding: the column's name and how its value is converted
// and assigned. Columns are stored in table order, and the first failing
// conversion stops the row, leaving earlier properties with their new values
// and later ones with their old values.
// A row that also drives lookups of child records (the item lookup) is
// stored as several tables, the child lookups written as plain steps
// between them.
#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>

#include "db/LookupRows.h"
#include "db/ResultTable.h"
#include "quillmere/Convert.h"
#include "quillmere/Object.h"
#include "quillmere/Recordset.h"
#include "quillmere/Text.h"
#include "quillmere/Variant.h"
#include "root/ModuleData.h"

namespace quillmere {

// As Open(commandText, SharedConnection(), adOpenDynamic, adLockReadOnly)
// of a fresh client-side Recordset.
inline db::LookupRows openLookup(const Text& commandText) { return db::LookupRows(commandText, SharedConnection()); }
inline db::LookupRows openLookup(const db::CommandText& command) { return db::LookupRows(command, SharedConnection()); }

inline void closeIfOpen(db::LookupRows& rows) {
  if (rows.isOpen()) rows.Close();
}

inline void closeIfOpen(Recordset& rs) {
  if (rs.State() > adStateClosed) rs.Close();
}

// Conversions whose result a cell of the right type gives without a
// Variant: a text cell's own text (kKeepsText), a number cell's value as a
// Double (kWidensNumbers). A conversion declared here must give exactly
// that for such a cell.
template <auto Convert>
inline constexpr bool kKeepsText = false;
template <>
inline constexpr bool kKeepsText<&toText> = true;
template <>
inline constexpr bool kKeepsText<&toTextOrEmpty> = true;
template <auto Convert>
inline constexpr bool kWidensNumbers = false;
template <>
inline constexpr bool kWidensNumbers<&toDouble> = true;

template <class Record>
struct ColumnBinding {
  const char16_t* column;
  const char16_t* property;  // the property the column is stored through
  // Convert(value) through the let, for any cell.
  void (*assign)(Record& record, const db::FieldCell& cell);
  // The let itself, where the conversion hands a text cell's text or a
  // number cell's value on unchanged: such cells, most of a row, go
  // straight to it.
  void (Record::*textLet)(const Text&) = nullptr;
  void (Record::*numberLet)(double) = nullptr;
};

namespace detail {
template <class Setter>
struct SetterClass;
template <class C, class Arg>
struct SetterClass<void (C::*)(Arg)> {
  using type = C;
};

template <auto Setter, auto Convert, class Record = typename SetterClass<decltype(Setter)>::type>
constexpr auto textLetOf() -> void (Record::*)(const Text&) {
  if constexpr (kKeepsText<Convert> && std::is_same_v<decltype(Setter), void (Record::*)(const Text&)>)
    return Setter;
  else
    return nullptr;
}
template <auto Setter, auto Convert, class Record = typename SetterClass<decltype(Setter)>::type>
constexpr auto numberLetOf() -> void (Record::*)(double) {
  if constexpr (kWidensNumbers<Convert> && std::is_same_v<decltype(Setter), void (Record::*)(double)>)
    return Setter;
  else
    return nullptr;
}
}  // namespace detail

// Assigns Convert(value) through the record's own property let, exactly as a
// client's assignment would.
template <auto Setter, auto Convert>
void assignVia(typename detail::SetterClass<decltype(Setter)>::type& record, const db::FieldCell& cell) {
  (record.*Setter)(Convert(cell.value()));
}

// A binding of a column to the property of that name, or of another name,
// through the property's let and a conversion.
#define QUILLMERE_BIND(Record, column, Property, convert)                                              \
  ::quillmere::ColumnBinding<Record> {                                                                 \
    column, u"" #Property, ::quillmere::assignVia<&Record::set##Property, convert>,                   \
        ::quillmere::detail::textLetOf<&Record::set##Property, convert>(),                             \
        ::quillmere::detail::numberLetOf<&Record::set##Property, convert>()                            \
  }

// Stores the current row of rs through the bindings of Columns, in order.
// Each binding's column is found by name in the first answer of a
// statement and by position in the answers after it (per thread, as
// connections are). A text that the conversion would hand back unchanged is
// copied once, into a buffer the thread reuses (the lets only copy from
// it), and from there by the let into the property; a number the conversion would
// only widen goes straight to the let; every other cell and conversion goes
// through the cell's Variant.
template <const auto& Columns, class Record>
void storeRow(Record& record, const db::LookupRows& rs) {
  static_assert(std::size(Columns) <= db::ColumnPlaces::kMaxColumns);
  static thread_local db::ColumnPlaces places;
  // Grown once to the longest text stored, then reused.
  static thread_local Text scratch;
  db::RowReader row(rs, places);
  std::size_t i = 0;
  for (const ColumnBinding<Record>& c : Columns) {
    const db::FieldCell cell = row.field(c.column, i++);
    if (c.textLet || c.numberLet) {
      const db::ResultTable::Plain plain = cell.plain();
      if (c.textLet && plain.kind == db::ResultTable::Plain::Kind::Text) {
        scratch.assign(plain.text);
        (record.*c.textLet)(scratch);
        continue;
      }
      if (c.numberLet && plain.kind == db::ResultTable::Plain::Kind::Number) {
        (record.*c.numberLet)(plain.number);
        continue;
      }
    }
    c.assign(record, cell);
  }
}

}  // namespace quillmere
