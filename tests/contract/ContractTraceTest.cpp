// The contract's call forms against the command texts the classes really
// send: each member runs with values that show every rule (quotes to
// double, blanks to keep or trim, negative numbers, fractions, a number
// for a text), and the text it sends must be the contract's text for the
// same values, to the byte.
#include <set>

#include "ContractFixture.h"

namespace quillmere::test {
namespace {

// One row sets a member call beside the contract's account of it. The member runs for the command
// it sends, not for its result; values goes to contract::commandText to build the expected text.
// The two are written separately, so arguments sent in the wrong order show up as a difference.
struct TraceCase {
  const char16_t* procedure;
  std::size_t form;
  std::function<void()> member;
  std::vector<Variant> values;
  // Written to the database as 1 or 0 before the member runs, so a row that leaves it out gets the
  // off state even right after a row that turned it on.
  bool longStockForm = false;  // switch 89 on
};

Variant t(const char16_t* s) { return Variant(Text(s)); }
Variant i16(std::int16_t v) { return Variant(v); }
Variant dbl(double v) { return Variant(v); }

// Values stand in the contract's order, which need not be the member's. Invent::Search takes X'1
// first and 30 second, yet its rows list 30 first.
std::vector<TraceCase> traceCases() {
  std::vector<TraceCase> cases = {
      {u"Drug_Info", 0, [] { makeRef<Drug>()->SearchDrug(u"A'B ", u" 20", false, u"", false); },
       {t(u"A'B "), t(u" 20")}},
      {u"Drug_Invent", 0, [] { makeRef<Invent>()->Search(u"X'1 ", u" 30", u"ID 9", true); },
       {t(u" 30"), t(u"X'1 ")}},
      {u"Drug_Invent", 1, [] { makeRef<Invent>()->Search(u"X'1 ", u" 30", u"ID'9", true); },
       {t(u" 30"), t(u"X'1 "), t(u"ID'9"), Variant(true)}, true},
      {u"Drug_Location", 0, [] { makeRef<Location>()->Search(u"L'1 "); }, {t(u"L'1 ")}},
      {u"Drug_ItemClassInfo", 0, [] { makeRef<Classification>()->Search(u" ME'D "); }, {t(u" ME'D ")}},
      {u"Drug_GenericInfo", 0, [] { makeRef<Generic>()->Search(-3); }, {i16(-3)}},
      {u"Drug_ChargeSlip", 0, [] { (void)makeRef<ChargeSlip>()->CurrentCreditMemo(); }, {}},
      {u"Drug_IssuedMedicine", 0, [] { (void)makeRef<Drug>()->QuantityIssued(u"  26 ", u" AM'X "); },
       {t(u"  26 "), t(u" AM'X ")}},
      {u"Drug_IssuedMedicine", 0, [] { (void)makeRef<Drug>()->QuantityIssuedCSR(u"\t26 ", u"X"); },
       {t(u"\t26 "), t(u"X")}},
      {u"Drug_ListProfile", 0, [] { makeRef<Drug>()->ListProfile(u" 26 ", u" AM'X "); }, {t(u" 26 "), t(u" AM'X ")}},
      {u"Drug_ListProfileGeneric", 0, [] { makeRef<Drug>()->ListProfileGeneric(u" 2'6 ", -7); },
       {t(u" 2'6 "), i16(-7)}},
      {u"Drug_ListUnitDose", 0, [] { makeRef<Drug>()->ListUnitDose(u" 26 "); }, {t(u" 26 ")}},
      {u"Pharma_ChargeSlip", 0, [] { makeRef<Drug>()->ListChargeSlip(u"26", u"R'1 ", 2); },
       {t(u"26"), t(u"R'1 "), i16(2)}},
      {u"CSR_ChargeSlip", 0, [] { makeRef<Drug>()->ListChargeSlipCSR(u" 26", u"", -1); }, {t(u" 26"), t(u""), i16(-1)}},
      {u"Drug_ListPostedDrugs", 0, [] { makeRef<Drug>()->ListPostedDrugs(u"26", 2, u"X ", u"R'"); },
       {t(u"26"), i16(2), t(u"X "), t(u"R'")}},
      {u"Drug_ListPostedCSR", 0, [] { makeRef<Drug>()->ListPostedCSR(u" 26", 4, u"X", u"R"); },
       {t(u" 26"), i16(4), t(u"X"), t(u"R")}},
      {u"Drug_ListPendingRequestsByStation", 0,
       [] { makeRef<Drug>()->ListPendingRequests(u"26 ", u"NS'3", u"O", u"CS"); },
       {t(u"26 "), t(u"O"), t(u"CS"), t(u"NS'3")}},
      {u"Drug_ProcessPending", 0,
       [] {
         // The digits in most texts give the argument's position in the member call, H1 first and
         // N16 sixteenth, so a swapped pair is easy to spot. The seventeenth argument is the
         // number 12, which is expected as a text in sixth place.
         makeRef<Drug>()->ProcessRequests(u"H1", u"I'2", u"X3 ", u"2026-01-04", u" R5", 2, 0.5, 0, 125.75, u"U10",
                                          u"D11", u"B12", u"L13", u"T14", u"R15", u"N16",
                                          Variant(std::int16_t{12}), u"CS", u"C19", u"S");
       },
       {t(u"CS"), t(u"H1"), t(u"I'2"), t(u"X3 "), t(u"2026-01-04"), t(u"12"), t(u" R5"), dbl(2), dbl(0.5), dbl(0),
        dbl(125.75), t(u"U10"), t(u"D11"), t(u"C19"), t(u"S"), t(u"B12"), t(u"L13"), t(u"T14"), t(u"R15"),
        t(u"N16")}},
      {u"Drug_RevokePending", 0, [] { makeRef<Drug>()->RevokePendingRequest(u"R'1 ", u"U 2"); },
       {t(u"R'1 "), t(u"U 2")}},
      {u"Drug_AddStockCard", 0,
       [] {
         // Numbered by position like the ProcessRequests row. The sixteenth argument, PY, goes out
         // sixth, and the fifteenth, the number 2, goes out twenty-ninth, just before the
         // thirtieth, 1.
         makeRef<Drug>()->AppendStockCard(u"H1", u"I 2", u"X'3", u"2026-01-04", u"R5 ", 10, 2.5, 0, u"U9", u"D10",
                                          u"B11", u"L12", u"T13", u"R14", 2, Variant(Text(u"PY")), u"CS", u"C18",
                                          u"S", u" rem ", u"N21", u"O", 3, -1, u"CM25", 4, u"Cash'27", u"S28",
                                          u"2026-01-29", 1, u"A31", u"Ad32", u"Dr33");
       },
       {t(u"CS"), t(u"H1"), t(u"I 2"), t(u"X'3"), t(u"2026-01-04"), t(u"PY"), t(u"R5 "), dbl(10), dbl(2.5), dbl(0),
        t(u"U9"), t(u"D10"), t(u"C18"), t(u"S"), t(u"B11"), t(u"L12"), t(u"T13"), t(u"R14"), t(u" rem "), t(u"N21"),
        t(u"O"), i16(3), i16(-1), t(u"CM25"), i16(4), t(u"Cash'27"), t(u"S28"), t(u"2026-01-29"), i16(2), i16(1),
        t(u"A31"), t(u"Ad32"), t(u"Dr33")}},
  };
  // The Update members, in the order of the series codes they send.
  using Update = void (ChargeSlip::*)() const;
  // A member's place here plus one is the code it is expected to send, so the first must send 1
  // and the last 7. A new member belongs at the place of its code.
  const Update updates[] = {&ChargeSlip::UpdateDispensingChargeSlip, &ChargeSlip::UpdateVerOrudChargeSlip,
                            &ChargeSlip::UpdateCashChargeSlip,       &ChargeSlip::UpdateCreditMemo,
                            &ChargeSlip::UpdateCSRChargeSlip,        &ChargeSlip::UpdateCSRCashSlip,
                            &ChargeSlip::UpdateAdjustmentSlip};
  for (std::size_t k = 0; k < std::size(updates); ++k) {
    // Copied so that the closure holds the member pointer itself. The closure runs after this
    // function has returned, when updates and k are gone.
    const Update u = updates[k];
    cases.push_back({u"Drug_UpdateChargeSlip", 0, [u] { (makeRef<ChargeSlip>().get()->*u)(); },
                     {Variant(fromUtf8(std::to_string(k + 1)))}});
  }
  return cases;
}

// The first command of the trace that calls the procedure.
std::optional<Text> sentCall(const std::vector<Text>& commands, TextView procedure) {
  const Text head = u"Inventory.dbo." + Text(procedure);
  for (const Text& c : commands) {
    // The prefix alone would not do: a call of Drug_ListProfileGeneric also begins with the head
    // for Drug_ListProfile. A blank or the end of the text must follow the head, so the G rules
    // that call out.
    if (c.rfind(head, 0) == 0 && (c.size() == head.size() || c[head.size()] == u' ')) return c;
  }
  return std::nullopt;
}

class ContractTraceTest : public ContractDatabaseTest {
 protected:
  CommandTrace trace;
};

TEST_F(ContractTraceTest, EveryMemberSendsTheContractsCommandText) {
  for (const auto& c : traceCases()) {
    const contract::Procedure* p = contract::findProcedure(c.procedure);
    ASSERT_NE(p, nullptr) << toUtf8(c.procedure);
    ASSERT_LT(c.form, p->forms.size());
    SCOPED_TRACE(toUtf8(c.procedure) + " form " + std::to_string(c.form));
    db.setSwitch("89", Variant(std::int32_t{c.longStockForm ? 1 : 0}));
    trace.clear();
    try {
      c.member();
    } catch (const Error&) {
      // The text went out before any failure; only the text is judged here.
    }
    // A member that failed before sending anything leaves no match here, so the swallowed error
    // still fails the test on the next line.
    const auto sent = sentCall(trace.commands(), c.procedure);
    ASSERT_TRUE(sent.has_value()) << "the member sent no call of the procedure";
    EXPECT_EQ(*sent, contract::commandText(*p, p->forms[c.form], c.values));
  }
}

TEST_F(ContractTraceTest, EveryCallFormOfTheContractIsSentBySomeMember) {
  std::set<std::pair<Text, std::size_t>> covered;
  // The set folds rows that share a form, such as the two for Drug_IssuedMedicine and the seven
  // for Drug_UpdateChargeSlip. No member runs here; that a row sends the form it names is for the
  // test above to prove.
  for (const auto& c : traceCases()) covered.insert({c.procedure, c.form});
  for (const auto& p : contract::inventoryContract().procedures) {
    for (std::size_t f = 0; f < p.forms.size(); ++f) {
      EXPECT_TRUE(covered.count({p.name, f})) << toUtf8(p.name) << " form " << f << " is sent by no member here";
    }
  }
}

TEST_F(ContractTraceTest, TheSwitchReaderSendsTheContractsQuery) {
  for (const Text& key : {Text(u"88"), Text(u"8'9 ")}) {
    trace.clear();
    (void)ReadInvSwitch(key);
    // Asserted first because front() on an empty list is undefined. It also holds the reader to a
    // single command for a key.
    ASSERT_EQ(trace.commands().size(), 1u);
    EXPECT_EQ(trace.commands().front(), contract::switchQuery(key));
  }
}

}  // namespace
}  // namespace quillmere::test
