// SPDX-License-Identifier: MIT
//
// Text: the component's string type.
//
// An automation string is a sequence of 16-bit units that may hold embedded
// NULs or lone surrogates, and a let followed by a get must hand back exactly
// what was stored. std::u16string keeps every such value and maps one to one
// onto a BSTR, onto SQLite's *16 functions and onto ODBC's wide functions.
// UTF-8 appears only at the edges (terminal, JSON), through the two helpers
// below.
#pragma once

#include <string>
#include <string_view>

#include "quillmere/Export.h"

namespace quillmere {

using Text = std::u16string;
using TextView = std::u16string_view;

// UTF-16 to UTF-8. A lone surrogate becomes U+FFFD: UTF-8 cannot carry it,
// and the edges that want UTF-8 (terminals, JSON) want valid text.
QUILLMERE_API std::string toUtf8(TextView text);

// UTF-8 to UTF-16. Malformed sequences become U+FFFD.
QUILLMERE_API Text fromUtf8(std::string_view utf8);

// Leading and trailing U+0020 removed; tabs and other white space stay.
QUILLMERE_API Text trimSpaces(TextView text);

// ASCII-only case folding, as used for keywords and member names.
QUILLMERE_API bool equalsIgnoreCase(TextView a, TextView b) noexcept;

// Whether text begins with prefix, folding case as equalsIgnoreCase does.
inline bool startsWithIgnoreCase(TextView text, TextView prefix) noexcept {
  return text.size() >= prefix.size() && equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace quillmere
