// CommandTrace: every command text any Connection of the process sends,
// recorded for the lifetime of the trace.
//
// Tests compare command texts to the byte, so the trace keeps them exactly
// as the connection hands them to its provider. It installs the global
// trace hook and removes it again; only one trace may be alive at a time.
#pragma once

#include <mutex>
#include <vector>

#include "support/Printers.h"
#include "quillmere/Text.h"

namespace quillmere::test {

class CommandTrace {
 public:
  CommandTrace();
  ~CommandTrace();
  CommandTrace(const CommandTrace&) = delete;
  CommandTrace& operator=(const CommandTrace&) = delete;

  std::vector<Text> commands() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Text> commands_;
};

}  // namespace quillmere::test
