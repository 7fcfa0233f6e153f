// The contract's columns against the classes' readers: every column it
// names is read (a member fails without it), no other column is needed (the
// members work on a row of exactly those columns), and a value fails a
// member exactly when the contract says it does not convert.
#include "ContractFixture.h"

namespace quillmere::test {
namespace {

using contract::ColumnType;

Variant valueOf(const std::string& sql) {
  if (sql == "NULL") return Variant::null();
  if (sql.front() == '\'') return Variant(fromUtf8(sql.substr(1, sql.size() - 2)));
  return Variant(static_cast<std::int32_t>(std::stoi(sql)));
}

TEST_F(ContractDatabaseTest, EveryProcedureWhoseRowIsReadHasItsReadersHere) {
  const auto readers = firstRowReaders();
  for (const auto& p : contract::inventoryContract().procedures) {
    if (p.answer != contract::Answer::FirstRow) continue;
    bool found = false;
    for (const auto& r : readers) found = found || p.name == Text(r.procedure);
    EXPECT_TRUE(found) << toUtf8(p.name) << " has no reader in this test";
  }
}

TEST_F(ContractDatabaseTest, TheContractsColumnsAreAllTheReadersNeed) {
  for (const auto& r : firstRowReaders()) {
    std::string failure;
    EXPECT_TRUE(allSucceed(r, &failure)) << toUtf8(r.procedure) << ": " << failure;
  }
}

TEST_F(ContractDatabaseTest, EveryColumnOfTheContractIsRead) {
  for (const auto& r : firstRowReaders()) {
    const contract::Procedure& p = *contract::findProcedure(r.procedure);
    for (const auto& c : p.columns) {
      SCOPED_TRACE(toUtf8(p.name) + "." + toUtf8(c.name));
      db.procedure(toUtf8(p.name), selectRow(p, {}, {}, c.name));
      EXPECT_FALSE(allSucceed(r)) << "nothing reads the column";
    }
    restore(p);
  }
}

TEST_F(ContractDatabaseTest, AValueFailsItsReaderExactlyWhenTheContractSaysItDoesNotConvert) {
  for (const auto& r : firstRowReaders()) {
    const contract::Procedure& p = *contract::findProcedure(r.procedure);
    for (const auto& c : p.columns) {
      std::vector<std::string> values = {"NULL"};
      if (auto bad = badValue(c.type)) values.push_back(*bad);
      for (const auto& sql : values) {
        SCOPED_TRACE(toUtf8(p.name) + "." + toUtf8(c.name) + " = " + sql);
        const bool converts = contract::converts(c.type, valueOf(sql));
        if (sql != "NULL") {
          EXPECT_FALSE(converts) << "the test's bad value converts";
        }
        db.procedure(toUtf8(p.name), selectRow(p, c.name, sql));
        EXPECT_EQ(allSucceed(r), converts);
      }
    }
    restore(p);
  }
}

TEST_F(ContractDatabaseTest, TheSwitchValueConvertsAsTheContractSays) {
  const auto& table = contract::inventoryContract().switchTable;
  const Readers lookup = firstRowReaders().front();
  for (const Variant& value : {Variant(Text(u"maybe")), Variant(Text(u"True")), Variant(std::int32_t{0})}) {
    SCOPED_TRACE(toUtf8(toTextOrEmpty(value)));
    db.setSwitch("88", value);
    EXPECT_EQ(allSucceed(lookup), contract::converts(table.valueType, value));
  }
}

}  // namespace
}  // namespace quillmere::test
