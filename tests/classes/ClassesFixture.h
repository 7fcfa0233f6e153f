// What the record-class tests share: a fresh database per test, the shared
// connection opened on it, the trace of every command sent, and a way to
// catch the error a member raises.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "errors/ErrorHandling.h"
#include "quillmere/Error.h"
#include "root/ModuleData.h"
#include "support/CommandTrace.h"
#include "support/RowFixtures.h"
#include "support/TestDatabase.h"

namespace quillmere::test {

// The number every member with the standard handler reports.
inline constexpr std::int32_t kStandardFailure = -2147211505;

class ClassesTest : public ::testing::Test {
 protected:
  void SetUp() override { SharedConnection().Open(db.connectionString()); }
  void TearDown() override { TearDownModuleData(); }

  // Runs a member with no connection open on the thread.
  void closeConnection() { TearDownModuleData(); }

  TestDatabase db;
  CommandTrace trace;
};

// The error that body raises; a test failure when it raises none.
template <class Body>
Error errorOf(Body&& body) {
  try {
    std::forward<Body>(body)();
  } catch (const Error& e) {
    return e;
  }
  ADD_FAILURE() << "no error was raised";
  return Error(0, u"", u"");
}

// A member with the standard handler failed under its own source.
inline void expectStandardFailure(const Error& e, TextView source) {
  EXPECT_EQ(e.number(), kStandardFailure);
  EXPECT_EQ(e.source(), Text(source));
  EXPECT_EQ(e.description(), u"An unknown error has occurred!");
}

}  // namespace quillmere::test
