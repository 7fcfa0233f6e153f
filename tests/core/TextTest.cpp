// Text at the edges: UTF-16 in, UTF-8 out and back.
//
// A Text holds any automation string exactly; the UTF-8 helpers must keep
// every valid text through a round trip, embedded NULs included, and turn
// what UTF-8 cannot carry (lone surrogates) or what is malformed into
// U+FFFD without swallowing the characters around it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quillmere/Text.h"
#include "quillmere/Variant.h"

namespace quillmere {
namespace {

std::string bytes(std::initializer_list<unsigned> list) {
  std::string s;
  for (unsigned b : list) s += static_cast<char>(b);
  return s;
}

TEST(TextUtf8, ValidTextRoundTripsExactly) {
  struct Case {
    Text utf16;
    std::string utf8;
  };
  const std::vector<Case> cases = {
      {Text(u"a\0b", 3), std::string("a\0b", 3)},
      {Text(u"\0", 1), std::string("\0", 1)},
      {u"", ""},
      {u"\u007F\u0080", bytes({0x7F, 0xC2, 0x80})},
      {u"\u07FF\u0800", bytes({0xDF, 0xBF, 0xE0, 0xA0, 0x80})},
      {u"\u20AC", bytes({0xE2, 0x82, 0xAC})},
      {u"\uD7FF\uE000\uFFFF", bytes({0xED, 0x9F, 0xBF, 0xEE, 0x80, 0x80, 0xEF, 0xBF, 0xBF})},
      {u"\U0001F600", bytes({0xF0, 0x9F, 0x98, 0x80})},
      {u"\U0010FFFF", bytes({0xF4, 0x8F, 0xBF, 0xBF})},
      {u"Paracetamol 500 mg \u00B5g", "Paracetamol 500 mg \xC2\xB5g"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toUtf8(c.utf16), c.utf8) << testing::PrintToString(c.utf16);
    EXPECT_EQ(fromUtf8(c.utf8), c.utf16) << testing::PrintToString(c.utf16);
  }
}

TEST(TextUtf8, LoneSurrogatesBecomeReplacementCharacters) {
  const std::string fffd = bytes({0xEF, 0xBF, 0xBD});
  struct Case {
    Text utf16;
    std::string utf8;
  };
  const std::vector<Case> cases = {
      {Text(1, char16_t{0xD800}), fffd},
      {Text(1, char16_t{0xDFFF}), fffd},
      {Text(u"a") + char16_t{0xD83D}, "a" + fffd},
      {Text(1, char16_t{0xD83D}) + u"x", fffd + "x"},
      {Text{char16_t{0xDE00}, char16_t{0xD83D}}, fffd + fffd},  // reversed pair
      {Text{char16_t{0xD83D}, char16_t{0xD83D}, char16_t{0xDE00}}, fffd + bytes({0xF0, 0x9F, 0x98, 0x80})},
  };
  for (const auto& c : cases) EXPECT_EQ(toUtf8(c.utf16), c.utf8) << testing::PrintToString(c.utf16);
}

TEST(TextUtf8, MalformedSequencesBecomeReplacementCharactersAndKeepTheirNeighbours) {
  const struct {
    std::string utf8;
    Text utf16;
  } cases[] = {
      {bytes({0xC0, 0x80}), u"\uFFFD\uFFFD"},              // overlong NUL
      {bytes({0xE0, 0x80, 0xAF}), u"\uFFFD\uFFFD\uFFFD"},  // overlong '/'
      {bytes({0xF0, 0x80, 0x80, 0xAF}), u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {bytes({0xED, 0xA0, 0x80}), u"\uFFFD\uFFFD\uFFFD"},              // an encoded surrogate
      {bytes({0xF4, 0x90, 0x80, 0x80}), u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {bytes({'a', 0x80, 'b'}), u"a\uFFFDb"},                          // stray continuation
      {bytes({0xE2, 'A'}), u"\uFFFDA"},                                // lead without continuation
      {bytes({0xFF, 'x'}), u"\uFFFDx"},
  };
  for (const auto& c : cases) EXPECT_EQ(fromUtf8(c.utf8), c.utf16) << testing::PrintToString(c.utf8);
  // A sequence cut off at the end leaves replacements only, and nothing more.
  for (const Text& t : {fromUtf8(bytes({'z', 0xE2, 0x82})), fromUtf8(bytes({'z', 0xF0, 0x9F, 0x98}))}) {
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t[0], u'z');
    EXPECT_EQ(t.find_first_not_of(u'\uFFFD', 1), Text::npos) << testing::PrintToString(t);
  }
}

TEST(TextValue, AVariantHandsBackExactlyWhatWasStored) {
  const Text odd{u'a', u'\0', char16_t{0xD800}, u'b', char16_t{0xDC00}, char16_t{0xFFFF}};
  Variant v(odd);
  ASSERT_EQ(v.type(), VarType::Text);
  EXPECT_EQ(v.text(), odd);
  EXPECT_EQ(v.text().size(), 6u);
  Variant copy = v;
  EXPECT_EQ(copy, v);
}

TEST(TextHelpers, TrimRemovesOnlySpaces) {
  EXPECT_EQ(trimSpaces(u"  PH1234 "), u"PH1234");
  EXPECT_EQ(trimSpaces(u"\t1 \t"), u"\t1 \t");
  EXPECT_EQ(trimSpaces(u"\u00A0x\u00A0"), u"\u00A0x\u00A0");
  EXPECT_EQ(trimSpaces(u"    "), u"");
  EXPECT_EQ(trimSpaces(u""), u"");
  EXPECT_EQ(trimSpaces(Text(u" a\0 ", 4)), Text(u"a\0", 2));
}

TEST(TextHelpers, CaseFoldingIsAsciiOnly) {
  EXPECT_TRUE(equalsIgnoreCase(u"SearchDrug", u"SEARCHDRUG"));
  EXPECT_TRUE(equalsIgnoreCase(u"", u""));
  EXPECT_FALSE(equalsIgnoreCase(u"Search", u"SearchDrug"));
  EXPECT_FALSE(equalsIgnoreCase(u"\u00C9", u"\u00E9"));
  EXPECT_FALSE(equalsIgnoreCase(u"@", u"`"));  // 0x40 and 0x60 are no letters
  EXPECT_FALSE(equalsIgnoreCase(u"[", u"{"));
}

}  // namespace
}  // namespace quillmere
