// SPDX-License-Identifier: MIT
//
// Error: how a failure travels up to the client.
//
// Every failure inside the component is a quillmere::Error carrying an
// automation error's number, source and description (and the help file and
// context, kept for re-raise). The automation boundary turns it into an
// automation error; C++ clients catch it directly.
//
// Beneath that, an Error may keep its cause: what the database, the driver
// or the runtime itself said. A client's error stays as the members fix it
// (most members report only "An unknown error has occurred!"); the cause is
// what a host shows a person so that they can tell why a member failed.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "quillmere/Text.h"
#include "quillmere/Export.h"

namespace quillmere {

// What lay underneath a failure.
struct ErrorCause {
  enum class Kind : std::uint8_t {
    Other,       // a conversion, an internal failure, anything not below
    Refused,     // the database refused the command: a procedure's own
                 // refusal, a constraint, a read-only database
    Busy,        // the database is busy or locked (lock wait, deadlock,
                 // lock timeout): the same call may succeed when retried
    Timeout,     // the login or the command ran out of time
    Connection,  // the link to the server could not be made or was lost
    Login,       // the server refused the login
  };
  Kind kind = Kind::Other;
  Text message;          // the database's, driver's or runtime's own text
  Text source;           // who said it ("Quillmere.ODBC", "Quillmere.SQLite", ...)
  std::string sqlState;  // the driver's SQLSTATE, empty when there is none
  std::int32_t nativeError = 0;  // the server's or runtime's own number, 0 when none
};

// "refused", "busy", "timeout", "connection", "login" or "other".
QUILLMERE_API const char* causeKindName(ErrorCause::Kind kind) noexcept;

class QUILLMERE_API Error : public std::exception {
 public:
  Error(std::int32_t number, Text source, Text description, Text helpFile = {},
        std::int32_t helpContext = 0);

  std::int32_t number() const noexcept { return number_; }
  const Text& source() const noexcept { return source_; }
  const Text& description() const noexcept { return description_; }
  const Text& helpFile() const noexcept { return helpFile_; }
  std::int32_t helpContext() const noexcept { return helpContext_; }

  // "number: description (source)" in UTF-8.
  const char* what() const noexcept override;

  // The cause, or null when the failure is its own cause (an error raised
  // where it arose, with nothing beneath it).
  const ErrorCause* cause() const noexcept { return cause_.get(); }
  Error& setCause(ErrorCause cause);
  // The cause this error hands to an error raised on top of it: its own
  // cause when it has one, else itself (its description, source and number).
  ErrorCause causeBeneath() const;
  // One line for a person: "database is busy: <message> (SQLSTATE 40001,
  // native error 1205)"; empty when there is no cause.
  std::string causeText() const;

  // The runtime's own failures, with the automation runtime's numbers and
  // texts and the component's project name as source.
  static Error overflow();          // 6
  static Error outOfMemory();       // 7
  static Error typeMismatch();      // 13
  static Error objectNotSet();      // 91
  static Error invalidUseOfNull();  // 94

 private:
  std::int32_t number_;
  Text source_;
  Text description_;
  Text helpFile_;
  std::int32_t helpContext_;
  std::string what_;
  std::shared_ptr<const ErrorCause> cause_;
};

// The source that the component's runtime errors carry.
inline constexpr char16_t kRuntimeSource[] = u"Quillmere";

// Runtime error numbers of the standard conversions.
inline constexpr std::int32_t kErrOverflow = 6;
inline constexpr std::int32_t kErrOutOfMemory = 7;
inline constexpr std::int32_t kErrTypeMismatch = 13;
inline constexpr std::int32_t kErrObjectNotSet = 91;
inline constexpr std::int32_t kErrInvalidUseOfNull = 94;

}  // namespace quillmere
