// Running a step that may hang (a driver waiting on a silent server) so
// that a hang fails the test instead of stopping the suite.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "quillmere/Error.h"
#include "root/ModuleData.h"

namespace quillmere::test {

struct BoundedOutcome {
  std::optional<Error> error;  // what the step raised
  double seconds = 0;          // how long it took
};

// Runs the step on a thread of its own (with that thread's module data,
// torn down after it) and waits at most limitSeconds for it. Empty when
// the step still runs then; its thread is left behind, blocked.
inline std::optional<BoundedOutcome> runWithin(std::function<void()> step, double limitSeconds) {
  auto result = std::make_shared<std::promise<BoundedOutcome>>();
  std::future<BoundedOutcome> done = result->get_future();
  std::thread([step = std::move(step), result] {
    BoundedOutcome out;
    const auto start = std::chrono::steady_clock::now();
    try {
      step();
    } catch (const Error& e) {
      out.error = e;
    }
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    TearDownModuleData();
    result->set_value(out);
  }).detach();
  if (done.wait_for(std::chrono::duration<double>(limitSeconds)) != std::future_status::ready) return std::nullopt;
  return done.get();
}

}  // namespace quillmere::test
