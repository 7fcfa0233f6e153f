// Error reporting and instance serial numbers.
//
// Each public member has one of three kinds of error handling: the standard
// handler (any failure becomes the general failure 9999 plus the object-error
// base under the member's source), re-raise (the failure's own number and
// text under a dotted source of the member's), or none (the failure passes
// unchanged). The helpers below wrap a member body so that each member names
// its kind and source once, next to its body.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "quillmere/Error.h"
#include "quillmere/Text.h"

namespace quillmere {

inline constexpr std::int32_t kGeneralFailure = 9999;
inline constexpr std::int32_t kObjectErrorBase = static_cast<std::int32_t>(0x80040000u);
inline constexpr char16_t kUnknownErrorText[] = u"An unknown error has occurred!";

// Raises number + object-error base with the message of LoadErrorText.
// An overflowing sum raises the overflow error instead.
[[noreturn]] void ReportError(std::int32_t number, TextView source);
// The same, keeping what `beneath` says as the raised error's cause.
[[noreturn]] void ReportError(std::int32_t number, TextView source, const Error& beneath);

// The message for a number; the fallback text when there is none.
Text LoadErrorText(std::int32_t number);

// The next serial number of the calling thread (the first is 1); overflow
// error 6 once the counter is at its maximum.
std::int32_t NextClassDebugID();

namespace detail {
// Sets the calling thread's counter; for tests of the overflow edge only.
void setClassDebugCounter(std::int32_t value) noexcept;
// The failure in flight as an Error (a std::exception that is not one
// becomes a runtime error).
Error currentFailure();
}  // namespace detail

template <class Body>
decltype(auto) withStandardHandler(TextView source, Body&& body) {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    ReportError(kGeneralFailure, source, detail::currentFailure());
  }
}

template <class Body>
decltype(auto) withReraise(TextView source, Body&& body) {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    Error e = detail::currentFailure();
    Error raised(e.number(), Text(source), e.description(), e.helpFile(), e.helpContext());
    if (e.cause()) raised.setCause(*e.cause());
    throw raised;
  }
}

}  // namespace quillmere
