// Lossless UTF-16 <-> generalized UTF-8 for the embedded database.
#include "db/sqlite/TextCodec.h"

namespace quillmere::db::sqlite {
namespace {

bool isHigh(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

void appendDbUtf8(TextView text, std::string& out) {
  out.reserve(out.size() + text.size());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    char32_t c = text[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    if (isHigh(text[i]) && i + 1 < n && isLow(text[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {  // the rest of the BMP, lone surrogates included
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
}

std::string toDbUtf8(TextView text) {
  std::string out;
  appendDbUtf8(text, out);
  return out;
}

std::size_t decodeDbUtf8(const unsigned char* s, std::size_t size, char16_t* out) noexcept {
  std::size_t n = 0;
  std::size_t i = 0;
  while (i < size) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      out[n++] = static_cast<char16_t>(b);
      ++i;
      continue;
    }
    std::size_t len;
    char32_t c;
    char32_t min;
    if ((b & 0xE0) == 0xC0) {
      len = 2, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4, c = b & 0x07, min = 0x10000;
    } else {
      out[n++] = u'\uFFFD';
      ++i;
      continue;
    }
    std::size_t k = 1;
    for (; k < len && i + k < size && (s[i + k] & 0xC0) == 0x80; ++k) c = (c << 6) | (s[i + k] & 0x3F);
    if (k < len || c < min || c > 0x10FFFF) {
      out[n++] = u'\uFFFD';
      i += k;
      continue;
    }
    i += len;
    if (c >= 0x10000) {
      c -= 0x10000;
      out[n++] = static_cast<char16_t>(0xD800 + (c >> 10));
      out[n++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out[n++] = static_cast<char16_t>(c);
    }
  }
  return n;
}

void fromDbUtf8(const unsigned char* s, std::size_t size, Text& out) {
  out.resize(size);
  out.resize(decodeDbUtf8(s, size, out.data()));
}

Text fromDbUtf8(std::string_view bytes) {
  Text out;
  fromDbUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out);
  return out;
}

}  // namespace quillmere::db::sqlite
