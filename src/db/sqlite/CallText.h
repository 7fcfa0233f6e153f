// CallText: reading the procedure calls the component sends.
//
// A command is either a procedure call or plain SQL. A call is a name of up
// to four dotted parts ("Inventory.dbo.Drug_Info"; a part may be bracketed,
// "[dbo]", and all but the last may be empty, "Inventory..Drug_Info"), then
// optionally blanks and arguments separated by commas with optional blanks
// around them, and optional trailing blanks. An argument is a text literal
// in single quotes with every quote inside doubled (an N prefix allowed), a
// number written bare (-7, 12, 2.5, 1e3) or the word NULL. Only the last part
// of the name picks the procedure. Every command that begins with a word
// starting an SQL statement (SELECT, INSERT, WITH, ...) or with no name at
// all is plain SQL; every other command is a call, so a mistyped call gets a
// message about the call instead of an SQL syntax error.
#pragma once

#include <cstdint>
#include <vector>

#include "db/ProcedureCall.h"
#include "quillmere/Text.h"

namespace quillmere::db::sqlite {

// The buffers a command text's call is read into, reused from call to
// call, so that a call allocates nothing once they have grown.
struct ParsedCall {
  Text name;  // the last part of the name, unbracketed
  std::vector<CallArgument> args;
  Text texts;  // the text arguments' values, unescaped, one after another

  ProcedureCall view() const noexcept { return {name, args, texts}; }
  TextView text(const CallArgument& a) const { return view().text(a); }
};

enum class CommandKind { Call, Sql };

// Classifies a command and, for a call, fills `call`. A malformed call fails
// with kErrCommandFailed and a message that names what is wrong and where.
CommandKind parseCommand(TextView command, ParsedCall& call);

}  // namespace quillmere::db::sqlite
