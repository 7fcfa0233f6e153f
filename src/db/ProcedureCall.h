// ProcedureCall: a procedure call's parts, wherever they are kept.
//
// The embedded provider runs a call from its parts: read out of a command
// text (sqlite/CallText.h), or taken as they are from the builder that made
// the call (CommandText.h). Either keeps the parts; this is a view of them.
#pragma once

#include <cstdint>
#include <span>

#include "quillmere/Text.h"

namespace quillmere::db {

// Plain data, so that a builder's room for arguments costs nothing until
// written; CallArgument{} is a NULL.
struct CallArgument {
  enum class Kind { Null, Text, Integer, Real };
  Kind kind;
  std::int64_t integer;
  double real;
  std::size_t offset;  // a Text argument's units in ProcedureCall::texts
  std::size_t length;
};

struct ProcedureCall {
  TextView name;  // the last part of the name, unbracketed
  std::span<const CallArgument> args;
  TextView texts;  // the text arguments' values, unescaped, one after another

  TextView text(const CallArgument& a) const { return texts.substr(a.offset, a.length); }
};

}  // namespace quillmere::db
