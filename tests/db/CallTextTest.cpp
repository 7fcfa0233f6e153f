// Reading procedure calls: the forms the component sends, and the ones it
// must refuse.
#include <gtest/gtest.h>

#include <functional>

#include "db/CommandText.h"
#include "db/Provider.h"
#include "db/sqlite/CallText.h"
#include "quillmere/Error.h"
#include "support/Printers.h"

namespace quillmere::db::sqlite {
namespace {

// An argument as the test writes it: text, integer, real or null.
struct Arg {
  CallArgument::Kind kind;
  Text text;
  std::int64_t integer = 0;
  double real = 0;
  friend bool operator==(const Arg&, const Arg&) = default;
  friend void PrintTo(const Arg& a, std::ostream* os) {
    switch (a.kind) {
      case CallArgument::Kind::Text: *os << "text " << testing::PrintToString(a.text); break;
      case CallArgument::Kind::Integer: *os << "integer " << a.integer; break;
      case CallArgument::Kind::Real: *os << "real " << a.real; break;
      case CallArgument::Kind::Null: *os << "NULL"; break;
    }
  }
};
Arg T(Text t) { return {CallArgument::Kind::Text, std::move(t)}; }
Arg I(std::int64_t i) { return {CallArgument::Kind::Integer, {}, i}; }
Arg R(double d) { return {CallArgument::Kind::Real, {}, 0, d}; }
Arg N() { return {CallArgument::Kind::Null, {}}; }

std::vector<Arg> argsOf(const ProcedureCall& call) {
  std::vector<Arg> out;
  for (const auto& a : call.args) {
    Arg x{a.kind, a.kind == CallArgument::Kind::Text ? Text(call.text(a)) : Text(), a.integer, a.real};
    if (a.kind != CallArgument::Kind::Integer) x.integer = 0;
    if (a.kind != CallArgument::Kind::Real) x.real = 0;
    out.push_back(std::move(x));
  }
  return out;
}

std::vector<Arg> argsOf(const ParsedCall& call) { return argsOf(call.view()); }

TEST(CallText, ReadsNameAndArguments) {
  const struct {
    const char16_t* text;
    const char16_t* name;
    std::vector<Arg> args;
  } cases[] = {
      {u"Inventory.dbo.Drug_Info 'AMX500','20' ", u"Drug_Info", {T(u"AMX500"), T(u"20")}},
      {u"Inventory.dbo.Drug_ChargeSlip", u"Drug_ChargeSlip", {}},
      {u"Inventory.dbo.Drug_ChargeSlip  ", u"Drug_ChargeSlip", {}},
      {u"Inventory.dbo.Drug_X 'L','I' , 'ID', 'True'", u"Drug_X", {T(u"L"), T(u"I"), T(u"ID"), T(u"True")}},
      {u"Inventory.dbo.Drug_X 'ref' ,'user' ", u"Drug_X", {T(u"ref"), T(u"user")}},
      {u"Inventory.dbo.Drug_X 'id',-7", u"Drug_X", {T(u"id"), I(-7)}},
      {u"Inventory.dbo.Drug_X 12,2.5,+3,-0.25,1e3,.5", u"Drug_X", {I(12), R(2.5), I(3), R(-0.25), R(1000), R(0.5)}},
      {u"Inventory.dbo.Drug_X 99999999999999999999", u"Drug_X", {R(1e20)}},
      {u"Inventory.dbo.Drug_X 'O''Brien','''','',NULL,N'x'", u"Drug_X",
       {T(u"O'Brien"), T(u"'"), T(u""), N(), T(u"x")}},
      {u"Inventory.dbo.Drug_X 'a,b','c'' ,''d'", u"Drug_X", {T(u"a,b"), T(u"c' ,'d")}},
      {u"Inventory.dbo.Drug_X '\n\t'", u"Drug_X", {T(u"\n\t")}},
      {u"Inventory..Drug_Info '1'", u"Drug_Info", {T(u"1")}},
      {u"[Inventory].[dbo].[Drug Info]]s] '1'", u"Drug Info]s", {T(u"1")}},
      {u"srv.Inventory.dbo.Drug_Info", u"Drug_Info", {}},
      {u"Drug_Info '1'", u"Drug_Info", {T(u"1")}},
      {u"  dbo.drug_info\t'1'", u"drug_info", {T(u"1")}},
      // Where the usual form ends and the general reading takes over.
      {u"Inventory.dbo.Drug_X\t'a'\r\n,\t'b'\n", u"Drug_X", {T(u"a"), T(u"b")}},
      {u"Inventory.dbo.Drug_X 'a','b''c'", u"Drug_X", {T(u"a"), T(u"b'c")}},
      {u"Inventory.dbo.Drug_X 'a',N'b'", u"Drug_X", {T(u"a"), T(u"b")}},
      {u"a.b.c.Drug_X 'a'", u"Drug_X", {T(u"a")}},
      {u"Inventory.dbo.Dr\u00FCg 'a'", u"Dr\u00FCg", {T(u"a")}},
      {u"Inventory.dbo.Drug_X ", u"Drug_X", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(Text(c.text)));
    ParsedCall call;
    ASSERT_EQ(parseCommand(c.text, call), CommandKind::Call);
    EXPECT_EQ(call.name, c.name);
    EXPECT_EQ(argsOf(call), c.args);
  }
}

// The members' calls reach the embedded provider as the builder's parts,
// not as text: the parts must be what reading the builder's text gives, and
// the text the one the builder has always written.
TEST(CallText, ABuiltCallsPartsAreWhatItsTextReads) {
  using Build = std::function<void(CommandText&)>;
  const struct {
    const char16_t* procedure;
    Build build;
    const char16_t* text;
  } cases[] = {
      {u"Drug_Info", [](CommandText& c) { c.text(u"AMX500").text(u"20").trailingBlank(); },
       u"Inventory.dbo.Drug_Info 'AMX500','20' "},
      {u"Drug_ChargeSlip", [](CommandText&) {}, u"Inventory.dbo.Drug_ChargeSlip"},
      {u"Drug_ChargeSlip", [](CommandText& c) { c.trailingBlank(); }, u"Inventory.dbo.Drug_ChargeSlip "},
      {u"Drug_Invent", [](CommandText& c) { c.text(u"L").text(u"I").text(u"ID", u" , ").text(u"True", u", "); },
       u"Inventory.dbo.Drug_Invent 'L','I' , 'ID', 'True'"},
      {u"Drug_RevokePending", [](CommandText& c) { c.text(u"ref").text(u"user", u" ,").trailingBlank(); },
       u"Inventory.dbo.Drug_RevokePending 'ref' ,'user' "},
      {u"Drug_X", [](CommandText& c) { c.text(u"O'Brien").text(u"'").text(u"").text(u"a,b").text(u"\u6f22 \n"); },
       u"Inventory.dbo.Drug_X 'O''Brien','''','','a,b','\u6f22 \n'"},
      {u"Drug_GenericInfo", [](CommandText& c) { c.int16(-7).dbl(2.5); }, u"Inventory.dbo.Drug_GenericInfo '-7','2.5'"},
      // More arguments than the builder keeps in place.
      {u"Drug_AddStockCard",
       [](CommandText& c) {
         for (char16_t v = u'a'; v <= u'k'; ++v) c.text(Text(1, v), v == u'j' ? u" , " : u",");
         c.trailingBlank();
       },
       u"Inventory.dbo.Drug_AddStockCard 'a','b','c','d','e','f','g','h','i' , 'j','k' "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(Text(c.text)));
    CommandText command(c.procedure);
    c.build(command);
    EXPECT_EQ(command.str(), c.text);
    ParsedCall read;
    ASSERT_EQ(parseCommand(command.str(), read), CommandKind::Call);
    ASSERT_TRUE(command.hasPlainParts());
    EXPECT_EQ(command.parts().name, read.name);
    EXPECT_EQ(argsOf(command.parts()), argsOf(read));
  }

  // Where the parts would not say what the text says, the provider is left
  // to read the text: a bare value, a name that qualifies itself.
  CommandText bare(u"Drug_ProfileGeneric");
  bare.text(u"P1").bare(u"12");
  EXPECT_EQ(bare.str(), u"Inventory.dbo.Drug_ProfileGeneric 'P1',12");
  EXPECT_FALSE(bare.hasPlainParts());
  EXPECT_FALSE(CommandText(u"dbo.Drug_Info").hasPlainParts());
  EXPECT_FALSE(CommandText(u"[Drug Info]").hasPlainParts());
}

TEST(CallText, ReusedCallHoldsOnlyTheLatestArguments) {
  ParsedCall call;
  parseCommand(u"Inventory.dbo.A 'first','second',3", call);
  parseCommand(u"Inventory.dbo.B 'x'", call);
  EXPECT_EQ(call.name, u"B");
  EXPECT_EQ(argsOf(call), std::vector<Arg>{T(u"x")});
}

TEST(CallText, EmbeddedNulAndSurrogatesAreKept) {
  const Text value(u"a\0b\xD800\xDC00\xDFFF", 6);
  ParsedCall call;
  parseCommand(u"Inventory.dbo.X '" + value + u"'", call);
  EXPECT_EQ(argsOf(call), std::vector<Arg>{T(value)});
}

TEST(CallText, TellsPlainSqlFromCalls) {
  const char16_t* sql[] = {
      u"select isnull(KeyValue,0) as KeyValue from Inventory..tbInvSwitch where IDKey = '88'",
      u"SELECT 1", u"  with x as (select 1) select * from x", u"Insert into t values(1)", u"update t set a=1",
      u"delete from t", u"pragma user_version", u"(select 1)", u"", u"   ", u"-- comment\nselect 1",
      u"BEGIN", u"values(1)", u"SELECT\t1", u"select\r\n1",
  };
  for (const char16_t* s : sql) {
    SCOPED_TRACE(testing::PrintToString(Text(s)));
    ParsedCall call;
    EXPECT_EQ(parseCommand(s, call), CommandKind::Sql);
  }
  // A statement's word only begins plain SQL as a word of its own.
  const char16_t* calls[] = {u"selectx 1", u"select.x 'a'", u"Inventory.dbo.select 'a'", u"[select] 1"};
  for (const char16_t* s : calls) {
    SCOPED_TRACE(testing::PrintToString(Text(s)));
    ParsedCall call;
    EXPECT_EQ(parseCommand(s, call), CommandKind::Call);
  }
}

TEST(CallText, RefusesMalformedCallsSayingWhatAndWhere) {
  const struct {
    const char16_t* text;
    const char* says;
  } cases[] = {
      {u"Inventory.dbo.Drug_Info 'AMX500", "without its closing quote at position 25"},
      {u"Inventory.dbo.Drug_Info 'a','b", "without its closing quote at position 29"},
      {u"Inventory.dbo.Drug_Info 'a',", "expected an argument after ','"},
      {u"Inventory.dbo.Drug_Info 'a',,'b'", "an empty argument"},
      {u"Inventory.dbo.Drug_Info ,'a'", "an empty argument"},
      {u"Inventory.dbo.Drug_Info 'a' 'b'", "expected ',' between arguments at position 29"},
      {u"Inventory.dbo.Drug_Info 'a'b", "unexpected text after an argument"},
      {u"Inventory.dbo.Drug_Info AMX500", "expected a quoted text or a number"},
      {u"Inventory.dbo.Drug_Info 12abc", "unexpected text after an argument"},
      {u"Inventory.dbo.Drug_Info -", "expected a quoted text or a number"},
      {u"Inventory.dbo.Drug_Info 1e", "empty exponent"},
      {u"Inventory.dbo.Drug_Info 1e999", "out of range"},
      {u"Inventory.dbo.Drug_Info 'a'; DROP TABLE procedures", "unexpected text after an argument at position 28"},
      {u"Inventory.dbo.Drug_Info('a')", "expected a blank after the procedure name"},
      {u"Inventory.dbo.", "expected the procedure name"},
      {u"Inventory.dbo. 'a'", "expected the procedure name"},
      {u"a.b.c.d.e", "more than four parts"},
      {u"[dbo].[Drug_Info", "without its closing ']'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(Text(c.text)));
    ParsedCall call;
    try {
      parseCommand(c.text, call);
      ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), kErrCommandFailed);
      EXPECT_NE(toUtf8(e.description()).find(c.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace quillmere::db::sqlite
