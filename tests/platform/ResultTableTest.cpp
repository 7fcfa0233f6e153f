// The rows of an answer read back exactly as they were stored, wherever
// the table keeps them: its first cells and texts inside the table, later
// ones in heap blocks and chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "db/ResultTable.h"

namespace quillmere::db {
namespace {

// The text of a cell: its place in the answer, padded to the given length,
// so that a text read from the wrong place or cut short shows.
Text textFor(std::size_t row, std::size_t col, std::size_t length) {
  Text t = fromUtf8(std::to_string(row) + ":" + std::to_string(col) + ";");
  t.resize(length, static_cast<char16_t>(u'a' + (row + col) % 26));
  return t;
}

struct Shape {
  const char* name;
  std::size_t columns, rows;
  // The length of the text in column 0 of each row; the other columns
  // alternate numbers, nulls and short texts.
  std::size_t (*textLength)(std::size_t row);
};

const Shape kShapes[] = {
    {"one lookup row", 24, 1, [](std::size_t) -> std::size_t { return 12; }},
    {"cells just past what the table holds itself", 7, 6, [](std::size_t) -> std::size_t { return 3; }},
    {"texts crossing into the heap chunks", 3, 40, [](std::size_t r) -> std::size_t { return 5 + r % 17; }},
    {"a first text longer than the table's own room", 2, 3, [](std::size_t r) -> std::size_t { return r == 0 ? 700 : 4; }},
    {"empty texts at every boundary", 2, 300, [](std::size_t r) -> std::size_t { return r % 3 == 0 ? 0 : 9; }},
    {"several blocks of rows", 3, 2500, [](std::size_t r) -> std::size_t { return r % 11; }},
    {"dozens of full heap chunks", 3, 40000, [](std::size_t r) -> std::size_t { return 20 + r % 50; }},
    {"a text longer than a whole chunk", 2, 5, [](std::size_t r) -> std::size_t { return r == 2 ? 70000 : 30; }},
};

class ResultTableStorage : public ::testing::TestWithParam<Shape> {};

TEST_P(ResultTableStorage, EveryCellReadsBackAsStored) {
  const Shape& shape = GetParam();
  std::vector<Text> names;
  for (std::size_t c = 0; c < shape.columns; ++c) names.push_back(fromUtf8("C" + std::to_string(c)));
  ResultTable table(names);
  for (std::size_t r = 0; r < shape.rows; ++r) {
    table.appendText(textFor(r, 0, shape.textLength(r)));
    for (std::size_t c = 1; c < shape.columns; ++c) {
      switch (c % 3) {
        case 0: table.appendInt64(static_cast<std::int64_t>(r * 1000 + c)); break;
        case 1: table.appendText(textFor(r, c, 6)); break;
        default: table.appendNull(); break;
      }
    }
    table.endRow();
  }

  ASSERT_EQ(table.rowCount(), shape.rows);
  for (std::size_t r = 0; r < shape.rows; ++r) {
    ASSERT_EQ(table.textView(r, 0), textFor(r, 0, shape.textLength(r))) << "row " << r;
    ASSERT_EQ(table.value(r, 0).text(), textFor(r, 0, shape.textLength(r))) << "row " << r;
    for (std::size_t c = 1; c < shape.columns; ++c) {
      const Variant v = table.value(r, c);
      switch (c % 3) {
        case 0: ASSERT_EQ(v.int32(), static_cast<std::int32_t>(r * 1000 + c)) << r << "," << c; break;
        case 1: ASSERT_EQ(v.text(), textFor(r, c, 6)) << r << "," << c; break;
        default: ASSERT_TRUE(v.isNull()) << r << "," << c; break;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ResultTableStorage, ::testing::ValuesIn(kShapes),
                         [](const auto& info) {
                           std::string n;
                           for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return n;
                         });

// Texts written in place (as the provider decodes them) share the arena
// with copied ones; a reservation larger than what is then written must
// not leave a gap that a later text reads.
TEST(ResultTableInPlaceText, ReservedRoomBeyondTheWrittenTextIsReused) {
  ResultTable table(std::vector<Text>{u"A", u"B"});
  for (std::size_t r = 0; r < 50; ++r) {
    const Text a = textFor(r, 0, 10);
    char16_t* at = table.beginText(40);
    std::copy(a.begin(), a.end(), at);
    table.endText(a.size());
    table.appendText(textFor(r, 1, 7));
    table.endRow();
  }
  for (std::size_t r = 0; r < 50; ++r) {
    EXPECT_EQ(table.textView(r, 0), textFor(r, 0, 10));
    EXPECT_EQ(table.textView(r, 1), textFor(r, 1, 7));
  }
}

}  // namespace
}  // namespace quillmere::db
