// Document numbering: the letter frames of every Current and Next member,
// the number part as the display form writes it, the exact Update texts,
// and every failure reported as the general failure under the member's
// source.
#include <gtest/gtest.h>

#include "classes/ClassesFixture.h"
#include "quillmere/ChargeSlip.h"

namespace quillmere::test {
namespace {

using NumberMember = Text (ChargeSlip::*)() const;
using UpdateMember = void (ChargeSlip::*)() const;

struct NumberCase {
  const char* name;
  NumberMember member;
  const char* column;
  bool next;
  Text source;
  Text before, after;
};

// The frames as clients know them; the dispensing and cash series cross
// theirs between Next and Current.
const NumberCase kNumberMembers[] = {
    {"NextDispensingChargeSlip", &ChargeSlip::NextDispensingChargeSlip, "DispensingChargeSlip", true,
     u"ChargeSlip:NextDispensingChargeSlip Method", u"PH", u""},
    {"CurrentDispensingChargeSlip", &ChargeSlip::CurrentDispensingChargeSlip, "DispensingChargeSlip",
     false, u"ChargeSlip:CurrentDispensingChargeSlip Method", u"C", u"M"},
    {"NextVerOrudChargeSlip", &ChargeSlip::NextVerOrudChargeSlip, "MacChargeSlip", true,
     u"ChargeSlip:NextVerOrudChargeSlip Method", u"MP", u""},
    {"CurrentVerOrudChargeSlip", &ChargeSlip::CurrentVerOrudChargeSlip, "MacChargeSlip", false,
     u"ChargeSlip:CurrentVerOrudChargeSlip Method", u"MP", u""},
    {"NextCashChargeSlip", &ChargeSlip::NextCashChargeSlip, "CashChargeSlip", true,
     u"ChargeSlip:NextCashChargeSlip Method", u"C", u"M"},
    {"CurrentCashChargeSlip", &ChargeSlip::CurrentCashChargeSlip, "CashChargeSlip", false,
     u"ChargeSlip:CurrentCashChargeSlip Method", u"PH", u""},
    {"CurrentCreditMemo", &ChargeSlip::CurrentCreditMemo, "CreditMemo", false,
     u"ChargeSlip:CurrentCreditMemo Method", u"CM", u""},
    {"CurrentCSRChargeSlip", &ChargeSlip::CurrentCSRChargeSlip, "DispensingCSR", false,
     u"ChargeSlip:CurrentCSRChargeSlip Method", u"C", u"C"},
    {"CurrentCSRCashSlip", &ChargeSlip::CurrentCSRCashSlip, "CashCSR", false,
     u"ChargeSlip:CurrentCSRCashSlip Method", u"C", u"C"},
    {"CurrentAdjustmentSlip", &ChargeSlip::CurrentAdjustmentSlip, "AdjustmentCSlip", false,
     u"ChargeSlip:CurrentAdjustmentSlip Method", u"AD", u""},
};

struct UpdateCase {
  const char* name;
  UpdateMember member;
  Text source;
  Text command;
  const char* column;
};

const UpdateCase kUpdateMembers[] = {
    {"UpdateDispensingChargeSlip", &ChargeSlip::UpdateDispensingChargeSlip,
     u"ChargeSlip:UpdateDispensingChargeSlip Method", u"Inventory.dbo.Drug_UpdateChargeSlip '1'",
     "DispensingChargeSlip"},
    {"UpdateVerOrudChargeSlip", &ChargeSlip::UpdateVerOrudChargeSlip,
     u"ChargeSlip:UpdateVerOrudChargeSlip Method", u"Inventory.dbo.Drug_UpdateChargeSlip '2'",
     "MacChargeSlip"},
    {"UpdateCashChargeSlip", &ChargeSlip::UpdateCashChargeSlip, u"ChargeSlip:UpdateCashChargeSlip Method",
     u"Inventory.dbo.Drug_UpdateChargeSlip '3'", "CashChargeSlip"},
    {"UpdateCreditMemo", &ChargeSlip::UpdateCreditMemo, u"ChargeSlip:UpdateCreditMemo Method",
     u"Inventory.dbo.Drug_UpdateChargeSlip '4'", "CreditMemo"},
    {"UpdateCSRChargeSlip", &ChargeSlip::UpdateCSRChargeSlip, u"ChargeSlip:UpdateCSRChargeSlip Method",
     u"Inventory.dbo.Drug_UpdateChargeSlip '5'", "DispensingCSR"},
    {"UpdateCSRCashSlip", &ChargeSlip::UpdateCSRCashSlip, u"ChargeSlip:UpdateCSRCashSlip Method",
     u"Inventory.dbo.Drug_UpdateChargeSlip '6'", "CashCSR"},
    {"UpdateAdjustmentSlip", &ChargeSlip::UpdateAdjustmentSlip, u"ChargeSlip:UpdateAdjustmentSlip Method",
     u"Inventory.dbo.Drug_UpdateChargeSlip '7'", "AdjustmentCSlip"},
};

const char* const kColumns[] = {"DispensingChargeSlip", "MacChargeSlip", "CashChargeSlip", "CreditMemo",
                                "DispensingCSR",        "CashCSR",       "AdjustmentCSlip"};

// The counters live in a table of their own, so that an Update really moves
// what the next Current reads.
class ChargeSlipTest : public ClassesTest {
 protected:
  void SetUp() override {
    ClassesTest::SetUp();
    std::string create = "CREATE TABLE counters(";
    std::string update = "UPDATE counters SET ";
    int code = 1;
    for (const char* column : kColumns) {
      if (code > 1) {
        create += ", ";
        update += ", ";
      }
      create += column;
      update += std::string(column) + " = " + column + " + (?1 = '" + std::to_string(code++) + "')";
    }
    db.exec(create + ")");
    db.exec("INSERT INTO counters VALUES(1001, 2002, 3003, 4004, 5005, 6006, 7007)");
    db.procedure("Drug_ChargeSlip", "SELECT * FROM counters");
    db.procedure("Drug_UpdateChargeSlip", update);
    slip = makeRef<ChargeSlip>();
  }

  void setAll(const std::string& value) {
    std::string sql = "UPDATE counters SET ";
    for (const char* column : kColumns) sql += std::string(column) + " = " + value + (column == kColumns[6] ? "" : ", ");
    db.exec(sql);
  }

  static Text framed(const NumberCase& c, TextView number) { return c.before + Text(number) + c.after; }

  RefPtr<ChargeSlip> slip;
};

TEST_F(ChargeSlipTest, EachMemberReadsItsOwnColumnInsideItsOwnLetters) {
  const Text expected[] = {u"PH1002", u"C1001M", u"MP2003", u"MP2002", u"C3004M",
                           u"PH3003", u"CM4004", u"C5005C", u"C6006C", u"AD7007"};
  int i = 0;
  for (const auto& c : kNumberMembers) {
    SCOPED_TRACE(c.name);
    trace.clear();
    EXPECT_EQ(((*slip).*c.member)(), expected[i++]);
    EXPECT_EQ(trace.commands(), std::vector<Text>{u"Inventory.dbo.Drug_ChargeSlip"});
  }
}

TEST_F(ChargeSlipTest, TheNumberPartIsTheTrimmedDisplayForm) {
  struct Case {
    const char* stored;
    Text current, next;
  };
  const Case cases[] = {
      {"0", u"0", u"1"},
      {"1234", u"1234", u"1235"},
      {"'00123'", u"123", u"124"},  // a numeric text is read as the number
      {"' 42 '", u"42", u"43"},
      {"-5", u"-5", u"-4"},
      {"-1", u"-1", u"0"},
      {"12.5", u"12.5", u"13.5"},
      {"32767", u"32767", u"32768"},  // the sum widens rather than overflowing
      {"2147483647", u"2147483647", u"2147483648"},
  };
  for (const auto& row : cases) {
    setAll(row.stored);
    for (const auto& c : kNumberMembers) {
      SCOPED_TRACE(std::string(c.name) + " over " + row.stored);
      EXPECT_EQ(((*slip).*c.member)(), framed(c, c.next ? row.next : row.current));
    }
  }
}

TEST_F(ChargeSlipTest, TheExamplesClientsQuote) {
  db.exec("UPDATE counters SET CashChargeSlip = 1234, DispensingChargeSlip = 1234, MacChargeSlip = 0, "
          "CashCSR = 56, DispensingCSR = 7, CreditMemo = '00123'");
  EXPECT_EQ(slip->NextCashChargeSlip(), u"C1235M");
  EXPECT_EQ(slip->CurrentCashChargeSlip(), u"PH1234");
  EXPECT_EQ(slip->NextDispensingChargeSlip(), u"PH1235");
  EXPECT_EQ(slip->CurrentDispensingChargeSlip(), u"C1234M");
  EXPECT_EQ(slip->NextVerOrudChargeSlip(), u"MP1");
  EXPECT_EQ(slip->CurrentVerOrudChargeSlip(), u"MP0");
  EXPECT_EQ(slip->CurrentCSRCashSlip(), u"C56C");
  EXPECT_EQ(slip->CurrentCSRChargeSlip(), u"C7C");
  EXPECT_EQ(slip->CurrentCreditMemo(), u"CM123");
}

TEST_F(ChargeSlipTest, NoTrustworthyNumberIsTheGeneralFailureUnderTheMembersSource) {
  struct Case {
    const char* what;
    const char* body;  // the counter procedure's answer
  };
  const Case cases[] = {
      {"a null counter", "SELECT NULL AS DispensingChargeSlip, NULL AS MacChargeSlip, NULL AS CashChargeSlip, "
                         "NULL AS CreditMemo, NULL AS DispensingCSR, NULL AS CashCSR, NULL AS AdjustmentCSlip"},
      {"no row", "SELECT * FROM counters WHERE 0"},
      {"not a number", "SELECT 'x1' AS DispensingChargeSlip, 'x' AS MacChargeSlip, '' AS CashChargeSlip, "
                       "'CM' AS CreditMemo, 'abc' AS DispensingCSR, '-' AS CashCSR, 'AD1' AS AdjustmentCSlip"},
      {"no such column", "SELECT 1 AS Something"},
  };
  for (const auto& k : cases) {
    db.procedure("Drug_ChargeSlip", k.body);
    for (const auto& c : kNumberMembers) {
      SCOPED_TRACE(std::string(c.name) + " with " + k.what);
      const long live = Object::liveObjects();
      expectStandardFailure(errorOf([&] { ((*slip).*c.member)(); }), c.source);
      EXPECT_EQ(Object::liveObjects(), live) << "the member's result set is released";
    }
  }
}

TEST_F(ChargeSlipTest, UpdateSendsItsSeriesCodeAndMovesOnlyThatCounter) {
  for (const auto& u : kUpdateMembers) {
    SCOPED_TRACE(u.name);
    setAll("10");
    trace.clear();
    ((*slip).*u.member)();
    EXPECT_EQ(trace.commands(), std::vector<Text>{u.command});

    // What moved, read back through the component's own Current members.
    for (const auto& c : kNumberMembers) {
      if (c.next) continue;
      const bool moved = std::string(c.column) == u.column;
      EXPECT_EQ(((*slip).*c.member)(), framed(c, moved ? u"11" : u"10")) << c.name;
    }
  }
}

TEST_F(ChargeSlipTest, AFailingUpdateIsTheGeneralFailureUnderTheMembersSource) {
  db.exec("DELETE FROM procedures WHERE name = 'Drug_UpdateChargeSlip'");
  for (const auto& u : kUpdateMembers) {
    SCOPED_TRACE(u.name);
    expectStandardFailure(errorOf([&] { ((*slip).*u.member)(); }), u.source);
  }
}

TEST_F(ChargeSlipTest, EveryMemberWithoutAnOpenConnectionFailsTheSameWay) {
  closeConnection();
  for (const auto& c : kNumberMembers) {
    SCOPED_TRACE(c.name);
    expectStandardFailure(errorOf([&] { ((*slip).*c.member)(); }), c.source);
  }
  for (const auto& u : kUpdateMembers) {
    SCOPED_TRACE(u.name);
    expectStandardFailure(errorOf([&] { ((*slip).*u.member)(); }), u.source);
  }
}

}  // namespace
}  // namespace quillmere::test
