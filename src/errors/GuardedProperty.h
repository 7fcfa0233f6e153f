// Plain stored properties that carry the standard handler.
//
// Most record classes wrap even their trivial accessors in the standard
// handler, so that anything failing inside one (in practice only running out
// of memory while copying a text) reaches the client as the general failure
// under the accessor's own source. These two helpers let each accessor state
// that source once, beside the field it reads or writes.
#pragma once

#include <utility>

#include "errors/ErrorHandling.h"
#include "quillmere/Text.h"

namespace quillmere {

template <class T>
T guardedGet(TextView source, const T& field) {
  return withStandardHandler(source, [&]() -> T { return field; });
}

template <class T, class V>
void guardedLet(TextView source, T& field, V&& value) {
  withStandardHandler(source, [&] { field = std::forward<V>(value); });
}

}  // namespace quillmere
