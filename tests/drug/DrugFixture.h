// The fixture of the Drug tests: a fresh embedded database opened as the
// thread's shared connection, every command text recorded, and every
// information message caught instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "quillmere/Drug.h"
#include "quillmere/Error.h"
#include "quillmere/MessageBox.h"
#include "root/ModuleData.h"
#include "support/CommandTrace.h"
#include "support/ErrorOf.h"
#include "support/Printers.h"
#include "support/TestDatabase.h"

namespace quillmere::test {

class DrugFixture : public ::testing::Test {
 public:
  void SetUp() override {
    setMessageBoxHandler([this](const Text& message) { messages.push_back(message); });
    SharedConnection().Open(db.connectionString());
  }

  void TearDown() override {
    TearDownModuleData();
    setMessageBoxHandler({});
  }

  // The commands sent since the last clear(), without the switch queries.
  std::vector<Text> procedureCalls() const {
    std::vector<Text> calls;
    for (const Text& c : trace.commands())
      if (c.find(u"tbInvSwitch") == Text::npos) calls.push_back(c);
    return calls;
  }

  bool switchRead(TextView key) const {
    const Text literal = u"'" + Text(key) + u"'";
    for (const Text& c : trace.commands())
      if (c.find(u"tbInvSwitch") != Text::npos && c.find(literal) != Text::npos) return true;
    return false;
  }

  TestDatabase db;
  CommandTrace trace;
  std::vector<Text> messages;
};

// A procedure body answering one row with its n arguments as a1..an.
inline std::string echoBody(int n) {
  std::string body = "SELECT ";
  for (int i = 1; i <= n; ++i) {
    if (i > 1) body += ", ";
    body += "?" + std::to_string(i) + " AS a" + std::to_string(i);
  }
  return body;
}

}  // namespace quillmere::test
