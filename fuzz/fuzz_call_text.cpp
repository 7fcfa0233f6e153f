// The procedure host's reader of call texts, on arbitrary commands.
//
// Whatever the text, the reader either classifies it or refuses it with the
// provider's "command failed" error; it never crashes, never reads outside
// the text and never hands back an argument that points outside its buffer.
#include <cstdint>
#include <cstdlib>

#include "db/Provider.h"
#include "db/sqlite/CallText.h"
#include "quillmere/Error.h"
#include "FuzzInput.h"

using namespace quillmere;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const bool structured = in.byte() & 1;
  // Half of the inputs are built over the characters the grammar cares
  // about, the other half are arbitrary 16-bit units.
  Text command = structured ? in.from(u"Inventory.dbo[]_ '',-+.0123456789eENULLnSELECT\t\r\n#@$\x00e9", 300)
                            : in.rest();
  db::sqlite::ParsedCall call;
  try {
    if (db::sqlite::parseCommand(command, call) == db::sqlite::CommandKind::Call) {
      if (call.name.empty()) std::abort();
      for (const auto& a : call.args) {
        if (a.kind == db::CallArgument::Kind::Text &&
            (a.offset > call.texts.size() || a.length > call.texts.size() - a.offset))
          std::abort();
      }
    }
  } catch (const Error& e) {
    if (e.number() != db::kErrCommandFailed) std::abort();
  }
  return 0;
}
