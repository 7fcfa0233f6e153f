// The database check over SQL Server's wire protocol: the demo database
// behind the TDS test server meets every item of the contract through
// FreeTDS, and the check, rolling its writing calls back, leaves its tables
// as they were.
#include "TdsFixture.h"
#include "support/ContractCheck.h"

namespace quillmere::test::tds {
namespace {

class ContractOverTdsTest : public TdsFixture {};

TEST_F(ContractOverTdsTest, TheDemoDatabaseHoldsEveryItemAndStaysUnchanged) {
  const contract::CheckReport report = expectCheckHolds(server().odbcString(), databasePath());
  EXPECT_EQ(report.items.size(), contractItemCount());
}

}  // namespace
}  // namespace quillmere::test::tds
