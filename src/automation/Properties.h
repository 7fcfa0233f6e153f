// Stored properties declared once.
//
// Each class lists its interface in slot order in <Class>Members.h, as one
// macro whose entries are of three kinds. A member added after a release
// goes at the end of the list: early-bound clients call released slots by
// position, and tests/automation/released-interfaces.txt holds them.
//
//
//   VALUE(Name, field_, Type, Handler, Order, DISPID[, getter])
//                                                      a stored value property
//   CHILD(Name, field_, Class, Handler, DISPID)        a stored child object
//   ROW(row)                                           any other member, as its table row
//
// Type is the automation type (Text, Double, Date, Bool, Int16), Handler is
// Plain (no handler) or Standard (the standard handler under the accessor's
// source "Class:Name Property Get", "... Property Let" or "... Property Set"),
// Order is LetGet or GetLet, the order of the two slots in the vtable. A
// property named like its own class cannot have a getter of that name (it
// would be the constructor); its entry names the getter last. A stored
// property that clients only read has no VALUE kind: it is a
// ROW(getOnly<...>) with accessors written by hand, and where a lookup's
// row store fills it (root/Lookup.h) its let stays public to C++.
//
// The class's own source expands the list into the accessor definitions
// (QUILLMERE_VALUE_ACCESSORS, QUILLMERE_CHILD_ACCESSORS), its member file
// into the table rows (QUILLMERE_VALUE_ROW, QUILLMERE_CHILD_ROW). The public
// header keeps the accessors written out for its readers; a definition that
// disagrees with the header's declaration in name or type does not compile,
// and a declared accessor that the list lacks has no definition and does not
// link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "errors/GuardedProperty.h"
#include "quillmere/Object.h"
#include "quillmere/Text.h"

namespace quillmere::property {

struct Plain {
  template <class T>
  static T get(TextView /*source*/, const T& field) {
    return field;
  }
  template <class T, class V>
  static void let(TextView /*source*/, T& field, V&& value) {
    assignField(field, std::forward<V>(value));
  }
};

struct Standard {
  template <class T>
  static T get(TextView source, const T& field) {
    return guardedGet(source, field);
  }
  template <class T, class V>
  static void let(TextView source, T& field, V&& value) {
    guardedLet(source, field, std::forward<V>(value));
  }
};

// The C++ type of each automation value type, and how a let receives it.
using Text = quillmere::Text;
using Double = double;
using Date = double;  // days since 30 December 1899
using Bool = bool;
using Int16 = std::int16_t;

template <class T>
using LetArg = std::conditional_t<std::is_class_v<T>, const T&, T>;

// An accessor's source, its length known when compiling: a view made from
// the bare literal would count its units on every call, failing or not.
template <std::size_t N>
constexpr TextView sourceText(const char16_t (&text)[N]) {
  return TextView(text, N - 1);
}

}  // namespace quillmere::property

#define QUILLMERE_PROPERTY_SOURCE(Owner, Name, Access) \
  ::quillmere::property::sourceText(u"" #Owner ":" #Name " Property " #Access)

// The getter of an entry: its Name, or the seventh argument where there is one.
#define QUILLMERE_GETTER(...) \
  QUILLMERE_GETTER_PICK(__VA_ARGS__, QUILLMERE_GETTER_7, QUILLMERE_GETTER_6, )(__VA_ARGS__)
#define QUILLMERE_GETTER_PICK(a1, a2, a3, a4, a5, a6, a7, picked, ...) picked
#define QUILLMERE_GETTER_6(Name, field, Type, Handler, Order, Id) Name
#define QUILLMERE_GETTER_7(Name, field, Type, Handler, Order, Id, Getter) Getter

#define QUILLMERE_VALUE_ACCESSORS(Owner, ...) \
  QUILLMERE_VALUE_ACCESSORS_(Owner, QUILLMERE_GETTER(__VA_ARGS__), __VA_ARGS__, )
#define QUILLMERE_VALUE_ACCESSORS_(Owner, Getter, Name, field, Type, Handler, Order, Id, ...)   \
  ::quillmere::property::Type Owner::Getter() const {                                        \
    return ::quillmere::property::Handler::get(QUILLMERE_PROPERTY_SOURCE(Owner, Name, Get), \
                                               field);                                      \
  }                                                                                         \
  void Owner::set##Name(::quillmere::property::LetArg<::quillmere::property::Type> value) { \
    ::quillmere::property::Handler::let(QUILLMERE_PROPERTY_SOURCE(Owner, Name, Let), field, \
                                        value);                                             \
  }

#define QUILLMERE_CHILD_ACCESSORS(Owner, Name, field, Child, Handler, Id)                   \
  ::quillmere::RefPtr<::quillmere::Child> Owner::Name() const {                             \
    return ::quillmere::property::Handler::get(QUILLMERE_PROPERTY_SOURCE(Owner, Name, Get), \
                                               field);                                      \
  }                                                                                         \
  void Owner::set##Name(::quillmere::RefPtr<::quillmere::Child> value) {                    \
    ::quillmere::property::Handler::let(QUILLMERE_PROPERTY_SOURCE(Owner, Name, Set), field, \
                                        std::move(value));                                  \
  }

#define QUILLMERE_NO_ACCESSORS(...)
