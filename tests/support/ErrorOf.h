// Catching the Error a call raises, for tests that check its number,
// source and description.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "quillmere/Error.h"

namespace quillmere::test {

// The Error a call raises; a call that raises none fails the test.
inline Error errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& e) {
    return e;
  }
  ADD_FAILURE() << "the call raised no error";
  return Error(0, {}, {});
}

// What a member with the standard handler raises, whatever failed inside.
inline constexpr std::int32_t kStandardFailure = static_cast<std::int32_t>(0x8004270Fu);

}  // namespace quillmere::test
