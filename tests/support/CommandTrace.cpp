// The process-wide command trace of the tests.
//
// Kept apart from the database fixture so that a test program that only
// needs a database does not pull in the Connection.
#include "support/CommandTrace.h"

#include "db/ConnectionAccess.h"

namespace quillmere::test {

CommandTrace::CommandTrace() {
  db::setGlobalTraceHook([this](const Text& commandText) {
    std::lock_guard lock(mutex_);
    commands_.push_back(commandText);
  });
}

CommandTrace::~CommandTrace() { db::setGlobalTraceHook({}); }

std::vector<Text> CommandTrace::commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

void CommandTrace::clear() {
  std::lock_guard lock(mutex_);
  commands_.clear();
}

}  // namespace quillmere::test
