// The fixture of the TDS tests: a fresh demo Inventory database in a
// directory of its own, a TdsServer serving it, and the component connected
// to it through unixODBC and the real FreeTDS driver.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <vector>
#include <string>

#include "FreeTdsEnvironment.h"
#include "TdsServer.h"
#include "quillmere/DemoDatabase.h"
#include "quillmere/Error.h"
#include "quillmere/clsDrug.h"
#include "root/ModuleData.h"
#include "support/ErrorOf.h"
#include "support/Printers.h"
#include "support/TestDatabase.h"

namespace quillmere::test::tds {

inline ::testing::AssertionResult holds(TextView text, TextView part) {
  if (text.find(part) != TextView::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << u8(part) << "\" is not in \"" << u8(text) << "\"";
}

// The rows of a table of cases as test parameters, and test names made
// from each case's `name`.
template <class Case, std::size_t N>
std::vector<const Case*> casesOf(const Case (&table)[N]) {
  std::vector<const Case*> cases;
  for (const Case& c : table) cases.push_back(&c);
  return cases;
}

struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<const Case*>& info) const {
    std::string name;
    for (const char* p = info.param->name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
  }
};

class TdsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
#if !QUILLMERE_HAVE_ODBC
    GTEST_SKIP() << "built without the ODBC provider";
#endif
    if (!freeTdsSetup().failure.empty()) GTEST_SKIP() << freeTdsSetup().failure;
    createDemoDatabase(databasePath().string());
    server_ = std::make_unique<TdsServer>(databasePath());
  }

  void TearDown() override {
    root_.reset();
    TearDownModuleData();
  }

  std::filesystem::path databasePath() const { return dir_.path() / "Inventory.db"; }
  TdsServer& server() { return *server_; }

  // A root connected to the server over the given TDS version.
  RefPtr<clsDrug> connect(const std::string& tdsVersion = "7.4") {
    root_ = makeRef<clsDrug>();
    EXPECT_TRUE(root_->InitConnect(server_->odbcString(tdsVersion)));
    return root_;
  }

  TempDirectory dir_;
  std::unique_ptr<TdsServer> server_;
  RefPtr<clsDrug> root_;
};

}  // namespace quillmere::test::tds
