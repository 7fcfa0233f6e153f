// FuzzInput: turns libFuzzer's bytes into the values a target needs.
//
// Every target reads its input through this so that a crashing input can
// be replayed by the regression tests byte for byte. Reading past the end
// yields zeros and empty texts rather than failing: a short input is still
// a valid case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "quillmere/Text.h"

namespace quillmere::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) noexcept : data_(data), size_(size) {}

  bool empty() const noexcept { return at_ >= size_; }

  std::uint8_t byte() noexcept { return at_ < size_ ? data_[at_++] : 0; }

  template <class T>
  T pod() noexcept {
    T value{};
    unsigned char raw[sizeof(T)] = {};
    for (auto& b : raw) b = byte();
    std::memcpy(&value, raw, sizeof(T));
    return value;
  }

  // A text of up to maxUnits arbitrary 16-bit units (embedded NULs, lone
  // surrogates and all), its length taken from the input.
  Text units(std::size_t maxUnits) {
    std::size_t n = byte();
    if (n > maxUnits) n %= maxUnits + 1;
    Text t;
    for (std::size_t i = 0; i < n && !empty(); ++i) t += static_cast<char16_t>(pod<std::uint16_t>());
    return t;
  }

  // A text over a small alphabet, so that the fuzzer reaches the paths
  // that need particular characters (quotes, digits, signs, separators)
  // far sooner than with arbitrary units.
  Text from(const char16_t* alphabet, std::size_t maxUnits) {
    const std::size_t letters = std::char_traits<char16_t>::length(alphabet);
    std::size_t n = byte();
    if (n > maxUnits) n %= maxUnits + 1;
    Text t;
    for (std::size_t i = 0; i < n && !empty(); ++i) t += alphabet[byte() % letters];
    return t;
  }

  // Everything not yet read, as UTF-16 units.
  Text rest() {
    Text t;
    while (at_ + 1 < size_) t += static_cast<char16_t>(pod<std::uint16_t>());
    at_ = size_;
    return t;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace quillmere::fuzz
