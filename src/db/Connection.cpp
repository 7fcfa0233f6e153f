// Connection: opens the provider that the connection string names and runs
// command texts over it, showing each to the trace hooks first.
#include "quillmere/Connection.h"

#include <atomic>
#include <mutex>

#include "db/ConnectionAccess.h"
#include "db/FaultInjection.h"
#include "db/PlatformErrors.h"
#include "db/Provider.h"
#include "quillmere/Error.h"
#include "quillmere/Recordset.h"

namespace quillmere {

namespace detail {

struct ConnectionState {
  std::unique_ptr<db::Provider> provider;
  db::TraceHook trace;
  int snapshotDepth = 0;
};

}  // namespace detail

namespace {

constexpr char16_t kSource[] = u"Quillmere.Connection";

// Process-wide, so a host can trace connections that do not exist yet; set
// rarely and read on every command, hence the copy under the lock, and the
// flag that lets a command skip the lock while no hook is installed.
std::mutex g_traceMutex;
db::TraceHook g_globalTrace;
std::atomic<bool> g_hasGlobalTrace{false};

db::TraceHook globalTrace() {
  if (!g_hasGlobalTrace.load(std::memory_order_acquire)) return {};
  std::lock_guard lock(g_traceMutex);
  return g_globalTrace;
}

}  // namespace

Connection::Connection() : state_(std::make_unique<detail::ConnectionState>()) {}
Connection::~Connection() = default;

std::int32_t Connection::State() const noexcept { return state_->provider ? adStateOpen : adStateClosed; }

void db::setGlobalTraceHook(TraceHook hook) {
  std::lock_guard lock(g_traceMutex);
  g_globalTrace = std::move(hook);
  g_hasGlobalTrace.store(static_cast<bool>(g_globalTrace), std::memory_order_release);
}

void Connection::Open(const Text& connectionString, const Text& /*userId*/, const Text& /*password*/,
                      std::int32_t /*options*/) {
  db::fault::checkpoint(db::fault::Op::ConnectionOpen);
  if (state_->provider)
    throw Error(adErrObjectOpen, kSource, db::text::kObjectOpen);
  state_->provider = db::openProvider(connectionString);
  // Opened inside a reading member: its remaining commands share a snapshot.
  if (state_->snapshotDepth > 0) state_->provider->beginReadSnapshot();
}

void Connection::Close() {
  db::fault::checkpoint(db::fault::Op::ConnectionClose);
  if (!state_->provider)
    throw Error(adErrObjectClosed, kSource, db::text::kObjectClosed);
  state_->provider.reset();
}

namespace {

db::Provider& providerOf(detail::ConnectionState& state) {
  if (!state.provider)
    throw Error(adErrInvalidConnection, kSource,
                db::text::kInvalidConnection);
  return *state.provider;
}

void trace(detail::ConnectionState& state, const Text& commandText) {
  if (state.trace) state.trace(commandText);
  if (auto hook = globalTrace()) hook(commandText);
}

}  // namespace

std::shared_ptr<const db::ResultTable> detail::ConnectionAccess::run(Connection& connection,
                                                                   const Text& commandText) {
  ConnectionState& state = *connection.state_;
  db::Provider& provider = providerOf(state);
  trace(state, commandText);
  return provider.execute(commandText);
}

// The text is written only for a hook that wants to see it.
std::shared_ptr<const db::ResultTable> detail::ConnectionAccess::run(Connection& connection,
                                                                   const db::CommandText& command) {
  ConnectionState& state = *connection.state_;
  db::Provider& provider = providerOf(state);
  if (state.trace || g_hasGlobalTrace.load(std::memory_order_acquire)) trace(state, command.str());
  return provider.call(command);
}

void detail::ConnectionAccess::setTraceHook(Connection& connection, std::function<void(const Text&)> hook) {
  connection.state_->trace = std::move(hook);
}

Connection::ReadSnapshot::ReadSnapshot(Connection& connection) noexcept : connection_(connection) {
  if (connection_.state_->snapshotDepth++ == 0 && connection_.state_->provider) connection_.state_->provider->beginReadSnapshot();
}

// A connection closed and opened again inside the snapshot has a provider
// that never began one; ending it there does nothing.
Connection::ReadSnapshot::~ReadSnapshot() {
  if (--connection_.state_->snapshotDepth == 0 && connection_.state_->provider) connection_.state_->provider->endReadSnapshot();
}

RefPtr<Recordset> Connection::Execute(const Text& commandText, std::int32_t /*options*/) {
  db::fault::checkpoint(db::fault::Op::Execute);
  auto rows = db::run(*this, commandText);
  auto rs = makeRef<Recordset>();
  db::attach(*rs, std::move(rows));
  return rs;
}

}  // namespace quillmere
