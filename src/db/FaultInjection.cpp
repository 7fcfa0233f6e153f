#include "db/FaultInjection.h"

#include <string>

#include "quillmere/Error.h"

namespace quillmere::db::fault {

namespace detail {
constinit thread_local std::int64_t t_remaining = 0;
}

namespace {
thread_local std::int64_t t_armedAt = 0;
thread_local bool t_fired = false;
thread_local Op t_firedOp = Op::ConnectionOpen;

constexpr const char16_t* kOpNames[] = {u"Connection.Open", u"Connection.Close", u"Connection.Execute",
                                        u"Recordset.Open",  u"Recordset.Close",  u"Recordset.RecordCount",
                                        u"Field.Value",     u"Recordset.Move"};
}  // namespace

void armAt(std::int64_t n) noexcept {
  detail::t_remaining = n > 0 ? n : 0;
  t_armedAt = detail::t_remaining;
  t_fired = false;
}

std::int64_t passed() noexcept {
  return t_fired ? t_armedAt : t_armedAt - detail::t_remaining;
}

bool fired() noexcept { return t_fired; }

Op firedOp() noexcept { return t_firedOp; }

void detail::fail(Op op) {
  t_fired = true;
  t_firedOp = op;
  Text text = u"Injected failure in ";
  text += kOpNames[static_cast<int>(op)];
  throw Error(kInjectedErrorNumber, u"Quillmere.FaultInjection", text);
}

}  // namespace quillmere::db::fault
