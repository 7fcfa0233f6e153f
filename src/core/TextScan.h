// Reading texts as the automation runtime reads them, shared by the value
// conversions and the dates.
#pragma once

#include <cstddef>

#include "quillmere/Text.h"

namespace quillmere::core {

// The runtime's white space: what it skips around a number or a date.
inline bool isBlank(char16_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

inline bool isDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

// The runtime reads texts through C strings: an embedded NUL ends the text.
inline TextView uptoNul(TextView s) noexcept {
  auto nul = s.find(u'\0');
  return nul == TextView::npos ? s : s.substr(0, nul);
}

inline Text widen(const char* s, std::size_t n) {
  Text out(n, u'\0');
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(s[i]);
  return out;
}

}  // namespace quillmere::core
