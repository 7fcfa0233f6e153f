// The lookup recipe shared by every Search of the record classes.
//
// A lookup opens a fresh client-side, read-only result set of its own over
// the shared connection, reads at most the first row and closes it again.
// The result set is held by a RefPtr local to the member, so a failure part
// way through still releases it, and releasing closes it.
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

#include "quillmere/Object.h"
#include "quillmere/Recordset.h"
#include "quillmere/Text.h"
#include "quillmere/Variant.h"
#include "root/ModuleData.h"

namespace quillmere {

inline RefPtr<Recordset> openLookup(const Text& commandText) {
  RefPtr<Recordset> rs = makeRef<Recordset>();
  rs->setCursorLocation(adUseClient);
  rs->Open(commandText, &SharedConnection(), adOpenDynamic, adLockReadOnly, -1);
  return rs;
}

inline void closeIfOpen(Recordset& rs) {
  if (rs.State() > adStateClosed) rs.Close();
}

template <class Record>
struct ColumnBinding {
  const char16_t* column;
  const char16_t* property;  // the property the column is stored through
  void (*assign)(Record& record, const Variant& value);
};

namespace detail {
template <class Setter>
struct SetterClass;
template <class C, class Arg>
struct SetterClass<void (C::*)(Arg)> {
  using type = C;
};
}  // namespace detail

// Assigns Convert(value) through the record's own property let, exactly as a
// client's assignment would.
template <auto Setter, auto Convert>
void assignVia(typename detail::SetterClass<decltype(Setter)>::type& record, const Variant& value) {
  (record.*Setter)(Convert(value));
}

// A binding of a column to the property of that name, or of another name,
// through the property's let and a conversion.
#define QUILLMERE_BIND(Record, column, Property, convert) \
  ::quillmere::ColumnBinding<Record> { column, u"" #Property, ::quillmere::assignVia<&Record::set##Property, convert> }

template <class Record, std::size_t N>
void storeRow(Record& record, const Recordset& rs, const ColumnBinding<Record> (&columns)[N]) {
  for (const auto& c : columns) c.assign(record, rs.value(c.column));
}

}  // namespace quillmere
