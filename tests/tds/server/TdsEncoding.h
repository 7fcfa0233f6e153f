// The token stream of TDS 7.x as the test server writes it: column
// metadata, rows, DONE tokens, messages and the login answer, each in the
// form of the TDS version the client logged in with.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ColumnTypes.h"
#include "quillmere/Text.h"
#include "quillmere/Variant.h"

namespace quillmere::test::tds {

// Minor version of TDS 7 (0 for 7.0 ... 4 for 7.4) from a LOGIN7 version.
inline int tdsMinor(std::uint32_t version) { return static_cast<int>((version >> 24) & 0x0F); }

// A value the declared type cannot hold: the server answers with an error,
// as SQL Server does for a failed conversion.
struct ConversionFailure : std::runtime_error {
  ConversionFailure(std::int32_t number, const std::string& text) : std::runtime_error(text), number(number) {}
  std::int32_t number;
};

class Bytes {
 public:
  void u8(std::uint8_t v) { b_.push_back(v); }
  void u16(std::uint16_t v) { le(v, 2); }
  void u32(std::uint32_t v) { le(v, 4); }
  void u64(std::uint64_t v) { le(v, 8); }
  void le(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void be32(std::uint32_t v) {
    for (int i = 3; i >= 0; --i) b_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void utf16(TextView t) {
    for (char16_t c : t) u16(c);
  }
  void bVarChar(TextView t) {  // one byte of length in characters
    u8(static_cast<std::uint8_t>(t.size()));
    utf16(t.substr(0, 255));
  }
  void usVarChar(TextView t) {  // two bytes of length in characters
    u16(static_cast<std::uint16_t>(t.size()));
    utf16(t.substr(0, 65535));
  }
  void raw(const std::uint8_t* p, std::size_t n) { b_.insert(b_.end(), p, p + n); }
  void append(const Bytes& o) { b_.insert(b_.end(), o.b_.begin(), o.b_.end()); }
  // Patches a little-endian 16-bit length at `at`.
  void patch16(std::size_t at, std::uint16_t v) {
    b_[at] = static_cast<std::uint8_t>(v);
    b_[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  std::size_t size() const noexcept { return b_.size(); }
  const std::vector<std::uint8_t>& data() const noexcept { return b_; }

 private:
  std::vector<std::uint8_t> b_;
};

// A column as it goes on the wire for one session: the declared type
// adjusted to what the TDS version can carry (date and time types travel as
// nvarchar before 7.3, as SQL Server sends them), and long text as
// nvarchar(max).
struct WireColumn {
  Text name;
  SqlType type;
  bool max = false;
  // A date or time type sent as its ISO text: the declared type.
  std::optional<SqlType> asText;
};

WireColumn wireColumn(Text name, SqlType declared, std::uint32_t version);

void writeColumnMetadata(Bytes& out, const std::vector<WireColumn>& columns, std::uint32_t version);
// ROW, or NBCROW for a row with nulls where the version has it. Throws
// ConversionFailure before writing anything when a value does not fit.
void writeRow(Bytes& out, const std::vector<WireColumn>& columns, const std::vector<Variant>& values,
              std::uint32_t version);

enum : std::uint16_t {
  kDoneFinal = 0x00,
  kDoneMore = 0x01,
  kDoneError = 0x02,
  kDoneCount = 0x10,
  kDoneAttention = 0x20,
};
enum : std::uint8_t { kTokenDone = 0xFD, kTokenDoneProc = 0xFE, kTokenDoneInProc = 0xFF };
enum : std::uint16_t { kCmdSelect = 0xC1, kCmdInsert = 0xC3, kCmdExecute = 0xE0 };

void writeDone(Bytes& out, std::uint8_t token, std::uint16_t status, std::uint16_t command, std::uint64_t count,
               std::uint32_t version);
void writeReturnStatus(Bytes& out, std::int32_t value);
// ERROR for a class above 10, INFO otherwise.
void writeMessage(Bytes& out, std::int32_t number, std::uint8_t state, std::uint8_t severity, TextView text,
                  TextView procedure, std::uint32_t version);

// The answer to a successful login: database, collation, language,
// LOGINACK, packet size, DONE.
void writeLoginAnswer(Bytes& out, std::uint32_t version, TextView database, std::uint32_t packetSize);

inline constexpr char16_t kServerName[] = u"QUILLMERE-TDS";

}  // namespace quillmere::test::tds
