// Plain stored properties that carry the standard handler.
//
// Most record classes wrap even their trivial accessors in the standard
// handler, so that anything failing inside one (in practice only running out
// of memory while copying a text) reaches the client as the general failure
// under the accessor's own source. These two helpers let each accessor state
// that source once, beside the field it reads or writes.
#pragma once

#include <type_traits>
#include <utility>

#include "errors/ErrorHandling.h"
#include "quillmere/Text.h"

namespace quillmere {

// A text property's let assigns through this one function. Inlined, the
// string's assignment is some three hundred bytes of code in each of a
// hundred lets, and a lookup that stores seventy columns would pull all of
// them through the processor's instruction cache on every call.
void assignText(Text& field, const Text& value);

template <class T, class V>
void assignField(T& field, V&& value) {
  if constexpr (std::is_same_v<T, Text> && std::is_same_v<V, const Text&>) {
    assignText(field, value);
  } else {
    field = std::forward<V>(value);
  }
}

template <class T>
T guardedGet(TextView source, const T& field) {
  return withStandardHandler(source, [&]() -> T { return field; });
}

template <class T, class V>
void guardedLet(TextView source, T& field, V&& value) {
  withStandardHandler(source, [&] { assignField(field, std::forward<V>(value)); });
}

}  // namespace quillmere
