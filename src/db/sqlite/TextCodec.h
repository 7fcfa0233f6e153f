// TextCodec: component text to and from the bytes of a UTF-8 database.
//
// SQLite's own UTF-16 conversion is not lossless: a lone surrogate swallows
// the unit after it on the way in and comes back as U+FFFD. An automation
// string may hold lone surrogates and must come back unchanged, so the
// provider converts itself: well-formed text becomes ordinary UTF-8 (so SQL
// functions, indexes and other programs see normal text), and only a lone
// surrogate is written as the three-byte form of its code unit (the
// "generalized UTF-8" that WTF-8 also uses). Embedded NULs pass through,
// since every length here is explicit. In a UTF-16 database no conversion
// is needed and the provider uses SQLite's *16 functions directly.
#pragma once

#include <string>

#include "quillmere/Text.h"

namespace quillmere::db::sqlite {

// Appends the encoding of text to out.
void appendDbUtf8(TextView text, std::string& out);
std::string toDbUtf8(TextView text);

// Decodes bytes written by appendDbUtf8 or by any UTF-8 writer; malformed
// bytes become U+FFFD. Writes at most `size` units to out and answers how
// many it wrote.
std::size_t decodeDbUtf8(const unsigned char* bytes, std::size_t size, char16_t* out) noexcept;
// The same, replacing out's contents.
void fromDbUtf8(const unsigned char* bytes, std::size_t size, Text& out);
Text fromDbUtf8(std::string_view bytes);

}  // namespace quillmere::db::sqlite
