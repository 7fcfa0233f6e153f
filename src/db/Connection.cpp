// Connection: opens the provider that the connection string names and runs
// command texts over it, showing each to the trace hooks first.
#include "quillmere/Connection.h"

#include <atomic>
#include <mutex>

#include "db/FaultInjection.h"
#include "db/PlatformErrors.h"
#include "db/Provider.h"
#include "quillmere/Error.h"
#include "quillmere/Recordset.h"

namespace quillmere {

namespace {

constexpr char16_t kSource[] = u"Quillmere.Connection";

// Process-wide, so a host can trace connections that do not exist yet; set
// rarely and read on every command, hence the copy under the lock, and the
// flag that lets a command skip the lock while no hook is installed.
std::mutex g_traceMutex;
Connection::TraceHook g_globalTrace;
std::atomic<bool> g_hasGlobalTrace{false};

Connection::TraceHook globalTrace() {
  if (!g_hasGlobalTrace.load(std::memory_order_acquire)) return {};
  std::lock_guard lock(g_traceMutex);
  return g_globalTrace;
}

}  // namespace

Connection::Connection() = default;
Connection::~Connection() = default;

void Connection::setGlobalTraceHook(TraceHook hook) {
  std::lock_guard lock(g_traceMutex);
  g_globalTrace = std::move(hook);
  g_hasGlobalTrace.store(static_cast<bool>(g_globalTrace), std::memory_order_release);
}

void Connection::Open(const Text& connectionString, const Text& /*userId*/, const Text& /*password*/,
                      std::int32_t /*options*/) {
  db::fault::checkpoint(db::fault::Op::ConnectionOpen);
  if (provider_)
    throw Error(adErrObjectOpen, kSource, db::text::kObjectOpen);
  provider_ = db::openProvider(connectionString);
  // Opened inside a reading member: its remaining commands share a snapshot.
  if (snapshotDepth_ > 0) provider_->beginReadSnapshot();
}

void Connection::Close() {
  db::fault::checkpoint(db::fault::Op::ConnectionClose);
  if (!provider_)
    throw Error(adErrObjectClosed, kSource, db::text::kObjectClosed);
  provider_.reset();
}

std::shared_ptr<const db::ResultTable> Connection::run(const Text& commandText) {
  if (!provider_)
    throw Error(adErrInvalidConnection, kSource,
                db::text::kInvalidConnection);
  if (trace_) trace_(commandText);
  if (auto hook = globalTrace()) hook(commandText);
  return provider_->execute(commandText);
}

Connection::ReadSnapshot::ReadSnapshot(Connection& connection) noexcept : connection_(connection) {
  if (connection_.snapshotDepth_++ == 0 && connection_.provider_) connection_.provider_->beginReadSnapshot();
}

// A connection closed and opened again inside the snapshot has a provider
// that never began one; ending it there does nothing.
Connection::ReadSnapshot::~ReadSnapshot() {
  if (--connection_.snapshotDepth_ == 0 && connection_.provider_) connection_.provider_->endReadSnapshot();
}

RefPtr<Recordset> Connection::Execute(const Text& commandText, std::int32_t /*options*/) {
  db::fault::checkpoint(db::fault::Op::Execute);
  auto rows = run(commandText);
  auto rs = makeRef<Recordset>();
  rs->attach(std::move(rows));
  return rs;
}

}  // namespace quillmere
