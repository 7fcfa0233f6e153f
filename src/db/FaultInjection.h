// Injected failures of the platform layer, for tests of every member's
// behaviour under a failing database.
//
// Each platform operation (open, execute, field read, record count, close,
// move) passes a checkpoint. A test arms the calling thread to fail at the
// n-th checkpoint from now and runs a member once per n, checking what the
// client receives and what state is left. Unarmed, a checkpoint costs one
// thread-local test.
#pragma once

#include <cstdint>

namespace quillmere::db::fault {

enum class Op : std::uint8_t { ConnectionOpen, ConnectionClose, Execute, RecordsetOpen, RecordsetClose,
                               RecordCount, FieldRead, Move };

inline constexpr std::int32_t kInjectedErrorNumber = static_cast<std::int32_t>(0x80004005u);

// The n-th checkpoint from now (1-based) fails; 0 disarms.
void armAt(std::int64_t n) noexcept;
// Checkpoints passed since the last armAt.
std::int64_t passed() noexcept;
// True once the armed failure has been raised.
bool fired() noexcept;
// The operation whose checkpoint raised it; meaningful once fired().
Op firedOp() noexcept;

namespace detail {
// constinit: no thread's copy needs initialising code, so a checkpoint
// reads it without first calling the thread-local initialiser.
extern constinit thread_local std::int64_t t_remaining;
[[noreturn]] void fail(Op op);
}  // namespace detail

inline void checkpoint(Op op) {
  if (detail::t_remaining > 0 && --detail::t_remaining == 0) detail::fail(op);
}

}  // namespace quillmere::db::fault
