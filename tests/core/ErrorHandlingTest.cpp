// How failures reach the client, and the per-thread serial numbers.
//
// A member with the standard handler hides whatever failed inside it behind
// the general failure 0x8004270F under its own source; a re-raising member
// passes the failure's own number and text on under its dotted source; the
// serial counter is per thread and overflows instead of wrapping.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "errors/ErrorHandling.h"
#include "quillmere/Convert.h"
#include "quillmere/Error.h"

namespace quillmere {
namespace {

constexpr std::int32_t kStandardHandlerNumber = -2147211505;  // 0x8004270F

template <class F>
Error failureOf(F&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e;
  }
  ADD_FAILURE() << "no error was raised";
  return Error(0, u"", u"");
}

TEST(StandardHandler, AnyFailureBecomesTheGeneralFailureUnderTheMembersSource) {
  const std::vector<std::function<void()>> failures = {
      [] {
        throw Error(-2147217865, u"Microsoft OLE DB Provider for SQL Server", u"Invalid object name", u"x.hlp", 5);
      },
      [] { throw Error::typeMismatch(); },
      [] { (void)toInt16(Variant(40000.0)); },
      [] { throw std::runtime_error("disk on fire"); },
      [] { throw std::bad_alloc(); },
      [] { throw 42; },
  };
  for (std::size_t i = 0; i < failures.size(); ++i) {
    Error e = failureOf([&] { withStandardHandler(u"Drug:Status Property Let", failures[i]); });
    EXPECT_EQ(e.number(), kStandardHandlerNumber) << "failure " << i;
    EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x8004270Fu);
    EXPECT_EQ(e.source(), u"Drug:Status Property Let");
    EXPECT_EQ(e.description(), u"An unknown error has occurred!");
    EXPECT_EQ(e.helpFile(), u"");
    EXPECT_EQ(e.helpContext(), 0);
  }
}

TEST(StandardHandler, PassesTheResultOnWhenNothingFails) {
  EXPECT_EQ(withStandardHandler(u"Supplier:Search Method", [] { return 42; }), 42);
  Text t = withStandardHandler(u"ChargeSlip:CurrentCreditMemo Method", [] { return Text(u"CM123"); });
  EXPECT_EQ(t, u"CM123");
}

TEST(Reraise, PassesNumberTextAndHelpOnUnderItsOwnSource) {
  Error e = failureOf([] {
    withReraise(u"Drug.ListChargeSlip", [] {
      throw Error(-2147217865, u"Microsoft OLE DB Provider for SQL Server", u"Invalid object name 'x'.", u"sql.hlp",
                  1234);
    });
  });
  EXPECT_EQ(e.number(), -2147217865);
  EXPECT_EQ(e.source(), u"Drug.ListChargeSlip");
  EXPECT_EQ(e.description(), u"Invalid object name 'x'.");
  EXPECT_EQ(e.helpFile(), u"sql.hlp");
  EXPECT_EQ(e.helpContext(), 1234);

  Error overflow = failureOf([] { withReraise(u"Generic.Search", [] { (void)toInt16(Variant(32767.5)); }); });
  EXPECT_EQ(overflow.number(), 6);
  EXPECT_EQ(overflow.source(), u"Generic.Search");
  EXPECT_EQ(overflow.description(), u"Overflow");

  EXPECT_EQ(withReraise(u"Generic.Search", [] { return true; }), true);
}

// The outermost kind decides what the client sees.
TEST(Reraise, InsideAStandardHandlerStillEndsAsTheGeneralFailure) {
  Error e = failureOf([] {
    withStandardHandler(u"Drug:ListChargeSlip Method",
                        [] { withReraise(u"Drug.ListChargeSlip", [] { throw Error::invalidUseOfNull(); }); });
  });
  EXPECT_EQ(e.number(), kStandardHandlerNumber);
  EXPECT_EQ(e.source(), u"Drug:ListChargeSlip Method");
}

// The client's error stays as the members fix it; what failed inside is
// kept beneath it for a host to show, through every kind of handling.
TEST(ErrorCause, KeptBeneathTheClientsErrorThroughEveryKindOfHandling) {
  ErrorCause busy;
  busy.kind = ErrorCause::Kind::Busy;
  busy.message = u"database is locked";
  busy.source = u"Quillmere.SQLite";
  busy.nativeError = 5;
  auto lockedDatabase = [&] { throw Error(-2147217900, u"Quillmere.SQLite", u"database is locked").setCause(busy); };

  Error standard = failureOf([&] { withStandardHandler(u"Drug:AppendStockCard Method", lockedDatabase); });
  EXPECT_EQ(standard.number(), kStandardHandlerNumber);
  EXPECT_EQ(standard.description(), u"An unknown error has occurred!");
  ASSERT_NE(standard.cause(), nullptr);
  EXPECT_EQ(standard.cause()->kind, ErrorCause::Kind::Busy);
  EXPECT_EQ(standard.cause()->message, u"database is locked");

  Error reraised = failureOf([&] { withReraise(u"Drug.ListChargeSlip", lockedDatabase); });
  ASSERT_NE(reraised.cause(), nullptr);
  EXPECT_EQ(reraised.cause()->nativeError, 5);

  // A failure raised where it arose is its own cause: the host still
  // learns that a conversion failed, and which.
  Error conversion =
      failureOf([] { withStandardHandler(u"Drug:Status Property Let", [] { throw Error::typeMismatch(); }); });
  ASSERT_NE(conversion.cause(), nullptr);
  EXPECT_EQ(conversion.cause()->kind, ErrorCause::Kind::Other);
  EXPECT_EQ(conversion.cause()->message, u"Type mismatch");
  EXPECT_EQ(conversion.cause()->nativeError, 13);
  EXPECT_EQ(conversion.cause()->source, kRuntimeSource);

  // Nested handlers keep the innermost cause, not the inner handler's
  // general failure.
  Error nested = failureOf([&] {
    withStandardHandler(u"Drug:SearchDrug Method", [&] { withStandardHandler(u"Invent:Search Method", lockedDatabase); });
  });
  ASSERT_NE(nested.cause(), nullptr);
  EXPECT_EQ(nested.cause()->message, u"database is locked");

  EXPECT_EQ(Error(13, u"x", u"y").cause(), nullptr);
}

TEST(ErrorCause, TextTellsAPersonWhatKindOfFailureItWas) {
  const struct {
    ErrorCause::Kind kind;
    const char* sqlState;
    std::int32_t native;
    const char* text;
  } cases[] = {
      {ErrorCause::Kind::Busy, "40001", 1205, "database is busy: m (SQLSTATE 40001, native error 1205)"},
      {ErrorCause::Kind::Refused, "", 0, "refused by the database: m"},
      {ErrorCause::Kind::Timeout, "HYT00", 0, "timed out: m (SQLSTATE HYT00)"},
      {ErrorCause::Kind::Connection, "08S01", 0, "connection failed: m (SQLSTATE 08S01)"},
      {ErrorCause::Kind::Login, "28000", 18456, "login refused: m (SQLSTATE 28000, native error 18456)"},
      {ErrorCause::Kind::Other, "", 13, "m (error 13)"},
  };
  for (const auto& c : cases) {
    ErrorCause cause;
    cause.kind = c.kind;
    cause.message = u"m";
    cause.sqlState = c.sqlState;
    cause.nativeError = c.native;
    Error e(1, u"s", u"d");
    e.setCause(cause);
    EXPECT_EQ(e.causeText(), c.text);
  }
  EXPECT_EQ(Error(1, u"s", u"d").causeText(), "");
}

TEST(ReportError, AddsTheObjectErrorBaseAndUsesTheMessageTable) {
  Error e = failureOf([] { ReportError(9999, u"Supplier:Search Method"); });
  EXPECT_EQ(e.number(), kStandardHandlerNumber);
  EXPECT_EQ(e.source(), u"Supplier:Search Method");
  EXPECT_EQ(e.description(), u"An unknown error has occurred!");

  Error low = failureOf([] { ReportError(0, u"X:Y Method"); });
  EXPECT_EQ(low.number(), static_cast<std::int32_t>(0x80040000u));

  // A sum past the 32-bit range raises overflow instead.
  Error over = failureOf([] { ReportError(std::numeric_limits<std::int32_t>::min(), u"X:Y Method"); });
  EXPECT_EQ(over.number(), 6);

  EXPECT_EQ(LoadErrorText(9999), u"An unknown error has occurred!");
  EXPECT_EQ(LoadErrorText(0), u"An unknown error has occurred!");
  EXPECT_EQ(LoadErrorText(-1), u"An unknown error has occurred!");
}

TEST(ErrorValue, WhatNamesNumberTextAndSource) {
  Error e(-2147211505, u"Drug:Status Property Let", u"An unknown error has occurred!");
  EXPECT_STREQ(e.what(), "-2147211505: An unknown error has occurred! (Drug:Status Property Let)");
  EXPECT_EQ(Error::overflow().number(), 6);
  EXPECT_EQ(Error::typeMismatch().number(), 13);
  EXPECT_EQ(Error::objectNotSet().number(), 91);
  EXPECT_EQ(Error::invalidUseOfNull().number(), 94);
  EXPECT_EQ(Error::invalidUseOfNull().source(), kRuntimeSource);
}

// ---------------------------------------------------------------------------

template <class F>
void onFreshThread(F&& f) {
  std::thread t(std::forward<F>(f));
  t.join();
}

TEST(ClassDebugSerial, FirstOnAThreadIsOneThenTwo) {
  onFreshThread([] {
    EXPECT_EQ(NextClassDebugID(), 1);
    EXPECT_EQ(NextClassDebugID(), 2);
    EXPECT_EQ(NextClassDebugID(), 3);
  });
}

TEST(ClassDebugSerial, EachThreadCountsOnItsOwn) {
  onFreshThread([] {
    EXPECT_EQ(NextClassDebugID(), 1);
    EXPECT_EQ(NextClassDebugID(), 2);
    std::int32_t other = 0;
    onFreshThread([&] { other = NextClassDebugID(); });
    EXPECT_EQ(other, 1);
    EXPECT_EQ(NextClassDebugID(), 3);
  });
}

TEST(ClassDebugSerial, OverflowsAtTheTopInsteadOfWrapping) {
  onFreshThread([] {
    detail::setClassDebugCounter(std::numeric_limits<std::int32_t>::max() - 1);
    EXPECT_EQ(NextClassDebugID(), std::numeric_limits<std::int32_t>::max());
    for (int attempt = 0; attempt < 2; ++attempt) {
      Error e = failureOf([] { NextClassDebugID(); });
      EXPECT_EQ(e.number(), 6);
      EXPECT_EQ(e.description(), u"Overflow");
    }
  });
}

}  // namespace
}  // namespace quillmere
