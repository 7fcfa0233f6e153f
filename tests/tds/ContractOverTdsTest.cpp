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

// A SQL Server procedure written `IF EXISTS (...) SELECT ...`, or one that
// returns early, answers a key it lacks with a row count and no result
// set; the member reading it then fails where it should answer not found.
// The check sends each lookup once with a key no database holds, and the
// server answers that command (and only that one) so.
struct AbsentKeyCase {
  const char* name;
  const char16_t* command;  // the check's call with the absent key
  bool exact;               // the command is the whole batch, not its start
  const char16_t* item;     // the item of the report that must fail
};

constexpr AbsentKeyCase kAbsentKeys[] = {
    {"Drug_Info", u"Inventory.dbo.Drug_Info '~NONE~',", false, u"Drug_Info"},
    {"Drug_Invent_two_arguments", u"Inventory.dbo.Drug_Invent '20','~NONE~' ", true, u"Drug_Invent (switch 89 off)"},
    {"Drug_Invent_four_arguments", u"Inventory.dbo.Drug_Invent '20','~NONE~' ,", false, u"Drug_Invent (switch 89 on)"},
    {"Drug_Location", u"Inventory.dbo.Drug_Location '~NONE~'", true, u"Drug_Location"},
    {"Drug_ItemClassInfo", u"Inventory.dbo.Drug_ItemClassInfo '~NONE~'", true, u"Drug_ItemClassInfo"},
    {"Drug_GenericInfo", u"Inventory.dbo.Drug_GenericInfo '-32768'", true, u"Drug_GenericInfo"},
};

class AbsentKeys : public ContractOverTdsTest, public ::testing::WithParamInterface<const AbsentKeyCase*> {};

TEST_P(AbsentKeys, ALookupThatAnswersNoResultSetForAKeyItLacksFails) {
  const AbsentKeyCase& c = *GetParam();
  server().answer(c.command, Answer().count(0), c.exact);
  const contract::CheckReport report = contract::checkDatabase(server().odbcString());
  EXPECT_FALSE(report.holds());
  bool seen = false;
  for (const auto& i : report.items) {
    if (i.name != c.item) {
      EXPECT_EQ(i.status, contract::ItemStatus::Ok) << u8(i.name) << ": " << u8(i.detail);
      continue;
    }
    seen = true;
    EXPECT_EQ(i.status, contract::ItemStatus::Failed) << u8(i.detail);
    EXPECT_TRUE(holds(i.detail, u"answers no result set for a key it does not hold; the member then fails instead of "
                                u"answering not found [sent: " +
                                    Text(c.command)));
  }
  EXPECT_TRUE(seen) << report.text();
}

INSTANTIATE_TEST_SUITE_P(EachLookup, AbsentKeys, ::testing::ValuesIn(casesOf(kAbsentKeys)), CaseName());

// A link lost in the middle of the check is one network fault, not a
// fault of every item after it: the item it met says so, the rest are not
// sent, and the report is no verdict on the database.
struct LostLinkCase {
  const char* name;
  const char16_t* command;  // the batch at which the server closes the connection
  Answer answer;
  const char16_t* item;  // the item that meets it
  contract::ItemStatus status;
  const char16_t* detail;  // the start of that item's detail
};

const LostLinkCase kLostLinks[] = {
    {"before_a_list", u"Inventory.dbo.Drug_ListProfile ", Answer().drop(), u"Drug_ListProfile",
     contract::ItemStatus::Failed, u"the connection was lost: "},
    {"on_the_key_no_database_holds", u"Inventory.dbo.Drug_Info '~NONE~',", Answer().drop(), u"Drug_Info",
     contract::ItemStatus::Failed, u"the connection was lost on the call with a key it does not hold: "},
    {"before_a_writing_call_began_its_transaction", u"BEGIN TRANSACTION", Answer().drop(), u"Drug_UpdateChargeSlip",
     contract::ItemStatus::NotRun, u"not run: the connection was lost before its transaction began: "},
    {"after_a_writing_call_ran", u"Inventory.dbo.Drug_ProcessPending ", Answer().host().drop(),
     u"Drug_ProcessPending", contract::ItemStatus::Failed, u"the connection was lost: "},
};

class LostLinks : public ContractOverTdsTest, public ::testing::WithParamInterface<const LostLinkCase*> {};

TEST_P(LostLinks, ALinkLostOnTheWayCutsTheCheckShortAndFailsNoItemAfterIt) {
  const LostLinkCase& c = *GetParam();
  const std::string before = sqliteTablesDump(databasePath());
  server().answer(c.command, c.answer, false, 1);
  const contract::CheckReport report = contract::checkDatabase(server().odbcString());
  EXPECT_FALSE(report.checked);
  EXPECT_FALSE(report.holds());
  EXPECT_EQ(report.connectionLostAt, c.item);
  ASSERT_EQ(report.items.size(), contractItemCount()) << report.text();
  bool met = false;
  for (const auto& i : report.items) {
    if (i.name == c.item) {
      met = true;
      EXPECT_EQ(i.status, c.status) << u8(i.detail);
      EXPECT_EQ(i.detail.find(c.detail), 0u) << u8(i.detail);
    } else if (met) {
      EXPECT_EQ(i.status, contract::ItemStatus::NotRun) << u8(i.name) << ": " << u8(i.detail);
      EXPECT_EQ(i.detail, u"not sent: the connection was lost at " + Text(c.item));
    } else {
      EXPECT_EQ(i.status, contract::ItemStatus::Ok) << u8(i.name) << ": " << u8(i.detail);
    }
  }
  EXPECT_TRUE(met) << report.text();
  const std::string text = report.text();
  EXPECT_NE(text.find(". The database could not be checked to the end: the connection was lost at " + u8(c.item) +
                      ", and the items after it were not sent.\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("the contract"), std::string::npos) << text;
  EXPECT_EQ(sqliteTablesDump(databasePath()), before) << "the check changed the database";
}

INSTANTIATE_TEST_SUITE_P(Table, LostLinks, ::testing::ValuesIn(casesOf(kLostLinks)), CaseName());

}  // namespace
}  // namespace quillmere::test::tds
