// The command-text builder and the procedure host's reader, as a round trip.
//
// Any list of values written by the builder reads back as one call of the
// same procedure with exactly those values, whatever quotes, blanks,
// commas or SQL the values hold: a value can never end its literal early
// and so never becomes a second statement or another argument. The
// builder's own parts, which the embedded provider takes instead of the
// text, are that same call.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "db/CommandText.h"
#include "db/sqlite/CallText.h"
#include "quillmere/Convert.h"
#include "quillmere/Error.h"
#include "FuzzInput.h"

using namespace quillmere;

namespace {

// The separators the component's calls use between arguments.
constexpr const char16_t* kSeparators[] = {u",", u", ", u" , ", u" ,"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  Text name = u"P";
  name += in.from(u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_", 30);

  db::CommandText command(name);
  std::vector<Text> expected;
  const int count = in.byte() % 12;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t kind = in.byte();
    Text value;
    switch (kind % 5) {
      case 0:
        value = in.units(64);
        break;
      case 1:
        value = in.from(u"';-- ,)(\"[]SELECT *DROP\n\t 0123", 64);
        break;
      case 2: {
        const auto i16 = in.pod<std::int16_t>();
        command.int16(i16);
        expected.push_back(int16ToText(i16));
        continue;
      }
      case 3: {
        const auto d = in.pod<double>();
        command.dbl(d);
        expected.push_back(doubleToText(d));
        continue;
      }
      default:
        value = in.from(u"'", 16);
        break;
    }
    if (i > 0 && (kind & 0x80)) {
      command.text(value, kSeparators[(kind >> 5) & 3]);
    } else {
      command.text(value);
    }
    expected.push_back(value);
  }
  if (in.byte() & 1) command.trailingBlank();

  db::sqlite::ParsedCall call;
  try {
    if (db::sqlite::parseCommand(command.str(), call) != db::sqlite::CommandKind::Call) std::abort();
  } catch (const Error&) {
    std::abort();  // the builder wrote something the reader refuses
  }
  if (call.name != name || call.args.size() != expected.size()) std::abort();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (call.args[i].kind != db::CallArgument::Kind::Text) std::abort();
    if (call.text(call.args[i]) != expected[i]) std::abort();
  }
  const db::ProcedureCall parts = command.parts();
  if (!command.hasPlainParts() || parts.name != call.name || parts.args.size() != expected.size()) std::abort();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (parts.args[i].kind != db::CallArgument::Kind::Text || parts.text(parts.args[i]) != expected[i]) std::abort();
  }
  return 0;
}
