// Findings of the fuzz targets, kept as tests.
//
// Every input a fuzz target once failed on stays under inputs/<target>/ and
// is replayed through that target's own check (a failing check aborts the
// program, as it did under the fuzzer). Beside the replay, each finding has
// a case here that states the behaviour in plain terms.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "db/ConnectionString.h"
#include "quillmere/Error.h"
#include "support/Printers.h"

extern "C" int fuzz_call_text_one(const std::uint8_t* data, std::size_t size);
extern "C" int fuzz_command_round_trip_one(const std::uint8_t* data, std::size_t size);
extern "C" int fuzz_convert_one(const std::uint8_t* data, std::size_t size);
extern "C" int fuzz_connection_string_one(const std::uint8_t* data, std::size_t size);
extern "C" int fuzz_dispatch_one(const std::uint8_t* data, std::size_t size);

namespace quillmere::test {
namespace {

namespace fs = std::filesystem;

TEST(FuzzFindings, EveryKeptInputPassesItsTargetsCheck) {
  const struct {
    const char* target;
    int (*one)(const std::uint8_t*, std::size_t);
  } targets[] = {
      {"fuzz_call_text", fuzz_call_text_one},
      {"fuzz_command_round_trip", fuzz_command_round_trip_one},
      {"fuzz_convert", fuzz_convert_one},
      {"fuzz_connection_string", fuzz_connection_string_one},
      {"fuzz_dispatch", fuzz_dispatch_one},
  };
  for (const auto& t : targets) {
    const fs::path dir = fs::path(QUILLMERE_FUZZ_FINDINGS) / t.target;
    if (!fs::exists(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      SCOPED_TRACE(entry.path().string());
      std::ifstream in(entry.path(), std::ios::binary);
      const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
      EXPECT_EQ(t.one(bytes.data(), bytes.size()), 0);
    }
  }
}

// A ';' inside an unquoted password splits it, and the piece after the ';'
// reads as a key without a value: the refusal must not show that piece, nor
// any other key, since any of them may be part of a secret.
TEST(FuzzFindings, ARefusedConnectionStringShowsNoPieceOfAPassword) {
  const char16_t* cases[] = {
      u"Server=x;Uid=sa;Pwd=pa;s3cret;",
      u"Server=x;Password=pa;s3cret={1;",
      u"User ID='bob;Password='pa;s3cret';",
      u"Password=a;s3cret={x",
  };
  for (const char16_t* text : cases) {
    SCOPED_TRACE(testing::PrintToString(Text(text)));
    try {
      db::ConnectionString::parse(text);
      ADD_FAILURE() << "parsed";
    } catch (const Error& e) {
      EXPECT_EQ(toUtf8(e.description()).find("s3"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace quillmere::test
