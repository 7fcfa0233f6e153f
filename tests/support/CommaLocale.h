// CommaLocale: the C library's numbers under a decimal comma, for a test.
//
// While it lives, LC_NUMERIC is a real locale whose decimal separator is a
// comma (de_DE): an installed one, or else one that localedef compiles from
// the locale sources into a directory of the test's own. The previous
// locale comes back at its end.
#pragma once

#include <optional>
#include <string>

#include "support/TestDatabase.h"

namespace quillmere::test {

class CommaLocale {
 public:
  CommaLocale();
  ~CommaLocale();
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  // False when no such locale could be had (the locale sources are missing).
  bool active() const noexcept { return active_; }

 private:
  TempDirectory dir_;
  std::string previous_;
  std::optional<std::string> previousLocpath_;
  bool active_ = false;
};

}  // namespace quillmere::test
