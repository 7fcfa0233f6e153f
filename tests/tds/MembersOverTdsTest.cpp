// Every class's members over SQL Server's wire protocol: the component sends
// its command texts through unixODBC and FreeTDS to the test server, whose
// procedure host answers with SQL Server's types. Each job runs twice, on
// two copies of one demo database: over TDS, and on the embedded provider
// on a thread of its own (module data is per thread). What a client reads
// must be the same both ways, and what arrives over the wire must carry the
// type the server declared (money as Currency, decimal as Decimal, datetime
// as a date).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "TdsFixture.h"
#include "automation/ClassInfo.h"
#include "db/Provider.h"
#include "quillmere/Automation.h"
#include "quillmere/ChargeSlip.h"
#include "quillmere/Classification.h"
#include "quillmere/Clinic.h"
#include "quillmere/Convert.h"
#include "quillmere/Error.h"
#include "quillmere/Generic.h"
#include "quillmere/Invent.h"
#include "quillmere/Location.h"
#include "quillmere/Recordset.h"
#include "quillmere/Supplier.h"
#include "quillmere/UnitOfMeasure.h"

namespace quillmere::test::tds {
namespace {

namespace au = automation;

// What a job read, by a path such as "Drug.Invent.StockOnHand" or
// "ListUnitDose[2].Quantity", in the order read.
struct Observed {
  std::vector<std::pair<std::string, Variant>> values;
  void add(std::string path, Variant v) { values.emplace_back(std::move(path), std::move(v)); }

  // Every property of the object without parameters, and of the objects it
  // holds, as a client walks them by name.
  void snapshot(Object& object, const std::string& path, int depth = 0) {
    const au::ClassInfo* info = object.classInfo();
    if (!info) return;
    for (const au::Member& m : info->members) {
      if (!m.isProperty() || !m.params.empty() || !m.slotFor(au::InvokeKind::PropertyGet)) continue;
      const std::string name = u8(m.name);
      // A serial number depends on how many objects the thread made before.
      if (name == "ClassDebugID") continue;
      Variant v = au::callByName(object, m.name, au::InvokeKind::PropertyGet);
      if (v.type() == VarType::Object) {
        if (v.object() && depth < 3) snapshot(*v.object(), path + "." + name, depth + 1);
      } else {
        add(path + "." + name, v);
      }
    }
  }

  void rows(const std::string& path, Recordset& rs) {
    add(path + ".RecordCount", Variant(rs.RecordCount()));
    int row = 0;
    for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext(), ++row)
      for (std::int32_t c = 0; c < rs.fieldCount(); ++c)
        add(path + "[" + std::to_string(row) + "]." + u8(rs.fieldName(c)), rs.value(c));
  }
};

struct Job {
  const char* name;
  const char* setupSql;  // run on both databases first
  std::function<void(clsDrug&, Observed&)> run;
};

// The same value whether it came from SQLite's REAL and ISO text or from
// SQL Server's money, decimal and datetime. A money column holds four
// places and a smalldatetime whole minutes: that much may differ.
::testing::AssertionResult sameValue(const Variant& embedded, const Variant& wire) {
  auto fail = [&] {
    std::ostringstream s;
    s << ::testing::PrintToString(embedded) << " on the embedded provider, " << ::testing::PrintToString(wire)
      << " over TDS";
    return ::testing::AssertionFailure() << s.str();
  };
  if (embedded.isNull() || wire.isNull()) return embedded.isNull() == wire.isNull() ? ::testing::AssertionSuccess() : fail();
  try {
    switch (wire.type()) {
      case VarType::Text:
        return toText(embedded) == wire.text() ? ::testing::AssertionSuccess() : fail();
      case VarType::Bool:
        return toBool(embedded) == wire.boolean() ? ::testing::AssertionSuccess() : fail();
      case VarType::Date:
        return std::fabs(toDate(embedded) - wire.dbl()) <= 30.0 / 86400 ? ::testing::AssertionSuccess() : fail();
      default:
        return std::fabs(toDouble(embedded) - toDouble(wire)) <= 5e-5 ? ::testing::AssertionSuccess() : fail();
    }
  } catch (const Error&) {
    return fail();
  }
}

// The variant type a column declared as `type` must reach the client as.
VarType expectedType(const SqlType& type) {
  switch (type.wire) {
    case Wire::NVarChar:
    case Wire::VarChar:
    case Wire::UniqueIdentifier:
      return VarType::Text;
    case Wire::TinyInt:
    case Wire::SmallInt:
      return VarType::Int16;
    case Wire::Int:
      return VarType::Int32;
    case Wire::BigInt:
      return VarType::Int64;
    case Wire::Bit:
      return VarType::Bool;
    case Wire::Float:
    case Wire::Real:
      return VarType::Double;
    case Wire::Money:
    case Wire::SmallMoney:
      return VarType::Currency;
    case Wire::Decimal:
    case Wire::Numeric:
      return type.scale <= 4 ? VarType::Currency : VarType::Decimal;
    default:
      return VarType::Date;
  }
}

std::string lastPart(const std::string& path) { return path.substr(path.rfind('.') + 1); }

const Text kPatient = u"260101";

const Job kJobs[] = {
    {"SearchDrug fills the item and its six children", "",
     [](clsDrug& root, Observed& o) {
       RefPtr<Drug> drug = root.Drug();
       o.add("found", Variant(drug->SearchDrug(u"AMX500", u"20")));
       o.snapshot(*drug, "Drug");
       o.add("missing", Variant(drug->SearchDrug(u"NO-SUCH-ITEM", u"20")));
     }},
    {"SearchDrug with the stock warnings on", "UPDATE tbInvSwitch SET KeyValue = 1 WHERE IDKey = '88'",
     [](clsDrug& root, Observed& o) {
       RefPtr<Drug> drug = root.Drug();
       o.add("found", Variant(drug->SearchDrug(u"CTX1G", u"20", false, kPatient, false)));
       o.snapshot(*drug, "Drug");
     }},
    {"SearchDrug with names beyond the BMP",
     "UPDATE tbDrug SET DrugName = 'Amoxicillin \xF0\x9D\x84\x9E \xE6\xBC\xA2\xE5\xAD\x97' WHERE DrugCode = 'AMX500';"
     "UPDATE tbGeneric SET GenericName = 'Amoxicillin \xF0\x9F\x92\x8A' WHERE GenericID = 1",
     [](clsDrug& root, Observed& o) {
       RefPtr<Drug> drug = root.Drug();
       ASSERT_TRUE(drug->SearchDrug(u"AMX500", u"20"));
       EXPECT_EQ(drug->DrugName(), u"Amoxicillin \U0001D11E \u6f22\u5b57");
       EXPECT_EQ(drug->GenericName(), u"Amoxicillin \U0001F48A");
       o.snapshot(*drug, "Drug");
       o.rows("ListProfile", *drug->ListProfile(kPatient, u""));
     }},
    {"Invent.Search, short form", "",
     [](clsDrug& root, Observed& o) {
       RefPtr<Invent> invent = root.Drug()->Invent();
       o.add("found", Variant(invent->Search(u"SYR3", u"30")));
       o.snapshot(*invent, "Invent");
       o.add("elsewhere", Variant(invent->Search(u"SYR3", u"20")));
     }},
    {"Invent.Search, long form with the patient and cash flag",
     "UPDATE tbInvSwitch SET KeyValue = 1 WHERE IDKey = '89'",
     [](clsDrug& root, Observed& o) {
       RefPtr<Invent> invent = root.Drug()->Invent();
       o.add("found", Variant(invent->Search(u"AMX500", u"20", kPatient, true)));
       o.snapshot(*invent, "Invent");
     }},
    {"Location and Clinic", "",
     [](clsDrug& root, Observed& o) {
       RefPtr<Location> location = root.Drug()->Invent()->Location();
       o.add("location", Variant(location->Search(u"NS3")));
       o.snapshot(*location, "Location");
       RefPtr<Clinic> clinic = location->Clinic();
       o.add("clinic", Variant(clinic->Search(clinic->ClinicCode().empty() ? Text(u"OPD") : clinic->ClinicCode())));
       o.snapshot(*clinic, "Clinic");
     }},
    {"Classification and Generic", "",
     [](clsDrug& root, Observed& o) {
       RefPtr<Classification> cls = root.Drug()->Classification();
       for (const char16_t* id : {u"MED", u"DIS", u"XX"}) {
         o.add(u8(id), Variant(cls->Search(id)));
         o.snapshot(*cls, "Classification." + u8(id));
       }
       RefPtr<Generic> generic = root.Drug()->Generic();
       for (std::int16_t id : {std::int16_t{12}, std::int16_t{16}, std::int16_t{999}}) {
         o.add(std::to_string(id), Variant(generic->Search(id)));
         o.snapshot(*generic, "Generic." + std::to_string(id));
       }
     }},
    {"Supplier and UnitOfMeasure", "",
     [](clsDrug& root, Observed& o) {
       RefPtr<Drug> drug = root.Drug();
       ASSERT_TRUE(drug->SearchDrug(u"AMX500", u"20"));
       o.add("supplier", Variant(drug->Supplier()->Search(drug->SupplierCode())));
       o.snapshot(*drug->Supplier(), "Supplier");
       o.add("unit", Variant(drug->UnitOfMeasure()->Search(drug->UnitOfMeasureID())));
       o.snapshot(*drug->UnitOfMeasure(), "UnitOfMeasure");
     }},
    {"the eight list methods", "",
     [](clsDrug& root, Observed& o) {
       RefPtr<Drug> drug = root.Drug();
       o.rows("ListProfile", *drug->ListProfile(kPatient, u""));
       o.rows("ListProfileGeneric", *drug->ListProfileGeneric(kPatient, std::int16_t{1}));
       o.rows("ListUnitDose", *drug->ListUnitDose(kPatient));
       o.rows("ListChargeSlip", *drug->ListChargeSlip(kPatient));
       o.rows("ListChargeSlipCSR", *drug->ListChargeSlipCSR(kPatient));
       o.rows("ListPostedDrugs", *drug->ListPostedDrugs(kPatient));
       o.rows("ListPostedCSR", *drug->ListPostedCSR(kPatient));
       o.rows("ListPendingRequests", *drug->ListPendingRequests(u"", u"NS3"));
     }},
    {"QuantityIssued and QuantityIssuedCSR", "",
     [](clsDrug& root, Observed& o) {
       RefPtr<Drug> drug = root.Drug();
       o.add("issued", Variant(drug->QuantityIssued(kPatient, u"AMX500")));
       o.add("issuedCSR", Variant(drug->QuantityIssuedCSR(kPatient, u"SYR3")));
       o.add("none", Variant(drug->QuantityIssued(kPatient, u"NO-SUCH-ITEM")));
     }},
    {"ProcessRequests, RevokePendingRequest and AppendStockCard", "",
     [](clsDrug& root, Observed& o) {
       RefPtr<Drug> drug = root.Drug();
       drug->ProcessRequests(u"0004512", kPatient, u"CTX1G", u"12/22/2026", u"RF-7001", 3, 3, 3, 315.9,
                             u"pharm.cruz", u"Q8H", u"rn.santos", u"20", u"NS3", u"301", u"RQ-5230");
       drug->RevokePendingRequest(u"RF-7002", u"pharm.cruz");
       drug->AppendStockCard(u"0004512", kPatient, u"AMX500", u"12/22/2026", u"PH10458", 2, 2, 9.1,
                             u"pharm.cruz", u"TID", u"rn.santos", u"20", u"NS3", u"301", std::int16_t{1});
       o.rows("ListPendingRequests", *drug->ListPendingRequests(u"", u"NS3"));
       o.add("issued", Variant(drug->QuantityIssued(kPatient, u"CTX1G")));
       ASSERT_TRUE(drug->SearchDrug(u"AMX500", u"20"));
       o.add("onHand", Variant(drug->Invent()->StockOnHand()));
     }},
    {"ChargeSlip's numbering members", "",
     [](clsDrug& root, Observed& o) {
       RefPtr<quillmere::ChargeSlip> slip = root.Drug()->ChargeSlip();
       for (const au::Member& m : slip->classInfo()->members) {
         if (!m.params.empty() || u8(m.name) == "ClassDebugID") continue;
         o.add(u8(m.name), au::callByName(*slip, m.name, au::InvokeKind::Method | au::InvokeKind::PropertyGet));
       }
     }},
};

// Test names and failure messages show the case's name.
void PrintTo(const Job* c, std::ostream* os) { *os << c->name; }

class MembersOverTds : public TdsFixture, public ::testing::WithParamInterface<const Job*> {
 protected:
  // The job on the embedded provider, on a copy of the served database made
  // before anything ran.
  Observed onEmbedded(const Job& job, const std::filesystem::path& copy) {
    Observed o;
    std::string failure;
    std::thread([&] {
      try {
        auto root = makeRef<clsDrug>();
        root->InitConnect(u"Provider=SQLite;Data Source=" + fromUtf8(copy.string()));
        job.run(*root, o);
        root.reset();
        TearDownModuleData();
      } catch (const std::exception& e) {
        failure = e.what();
      }
    }).join();
    EXPECT_EQ(failure, "");
    return o;
  }

  void runSql(const std::filesystem::path& path, const char* sql) {
    if (!*sql) return;
    auto conn = db::openProvider(u"Provider=SQLite;Data Source=" + fromUtf8(path.string()));
    conn->execute(fromUtf8(sql));
  }
};

TEST_P(MembersOverTds, ReadTheSameValuesAsOnTheEmbeddedDatabase) {
  const Job& job = *GetParam();
  const auto copy = dir_.path() / "embedded.db";
  runSql(databasePath(), job.setupSql);
  std::filesystem::copy_file(databasePath(), copy);

  Observed wire;
  auto root = connect();
  ASSERT_TRUE(root);
  job.run(*root, wire);
  const Observed embedded = onEmbedded(job, copy);

  ASSERT_EQ(wire.values.size(), embedded.values.size());
  ASSERT_FALSE(wire.values.empty());
  for (std::size_t i = 0; i < wire.values.size(); ++i) {
    const auto& [path, value] = wire.values[i];
    ASSERT_EQ(path, embedded.values[i].first);
    EXPECT_TRUE(sameValue(embedded.values[i].second, value)) << path;
    // A list method hands the columns to the client as they arrived.
    if (path.find('[') == std::string::npos || value.isNull()) continue;
    if (auto declared = inventoryColumnType(fromUtf8(lastPart(path)))) {
      EXPECT_EQ(value.type(), expectedType(*declared)) << path;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryJob, MembersOverTds, ::testing::ValuesIn(casesOf(kJobs)), CaseName());

}  // namespace
}  // namespace quillmere::test::tds

namespace quillmere::test::tds {
namespace {

// Each client thread has its own connection (module data is per thread),
// and the server serves them side by side.
TEST_F(TdsFixture, ThreadsLookUpOverConnectionsOfTheirOwn) {
  constexpr int kThreads = 4;
  std::vector<std::string> failures(kThreads);
  std::vector<double> onHand(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      try {
        auto root = makeRef<clsDrug>();
        root->InitConnect(server().odbcString());
        for (int i = 0; i < 5; ++i) {
          if (!root->Drug()->SearchDrug(u"AMX500", u"20")) failures[t] = "not found";
          onHand[t] = root->Drug()->Invent()->StockOnHand();
        }
        root.reset();
        TearDownModuleData();
      } catch (const std::exception& e) {
        failures[t] = e.what();
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(failures[t], "") << t;
    EXPECT_EQ(onHand[t], 351.0) << t;
  }
  EXPECT_EQ(server().connections(), kThreads);
}

}  // namespace
}  // namespace quillmere::test::tds
