// SPDX-License-Identifier: MIT
//
// Error: how a failure travels up to the client.
//
// Every failure inside the component is a quillmere::Error carrying an
// automation error's number, source and description (and the help file and
// context, kept for re-raise). The automation boundary turns it into an
// automation error; C++ clients catch it directly.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "quillmere/Text.h"
#include "quillmere/Export.h"

namespace quillmere {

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
