// mdlDrug: the per-thread module data and the switch reader.
//
// Thread storage gives each client thread (each apartment, on Windows) its
// own connection and list result sets, which is exactly the sharing the
// component promises: one set per thread, none across threads.
#include "root/ModuleData.h"

#include <array>
#include <memory>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "db/CommandText.h"
#include "quillmere/Convert.h"
#include "quillmere/Error.h"
#include "root/Lookup.h"

namespace quillmere {

namespace {

struct ModuleData {
  RefPtr<Connection> sharedConnection;
  std::array<RefPtr<Recordset>, static_cast<std::size_t>(ListSlot::Count)> lists;
};

#ifdef _WIN32
// In the mingw-w64 DLL a thread_local object is destroyed after its storage
// is gone, so a thread ending with module data corrupted the heap; and a
// thread_local pointer reads as null again by the time the DLL hears of the
// thread's end. The data is therefore held in a slot of the system's own
// thread storage, which lasts until the DLL's thread-detach notification
// frees it (ReleaseThreadModuleData), or in a program the guard below.
DWORD moduleDataSlot() {
  static const DWORD slot = TlsAlloc();
  return slot;
}
ModuleData* existingModuleData() {
  const DWORD slot = moduleDataSlot();
  return slot == TLS_OUT_OF_INDEXES ? nullptr : static_cast<ModuleData*>(TlsGetValue(slot));
}
// In a program (no DLL notification) the data goes with this guard's
// destructor at thread exit. The guard holds nothing, so it reads no storage
// of its own, whenever the runtime runs it.
struct ThreadExitGuard {
  ~ThreadExitGuard() { ReleaseThreadModuleData(); }
};
thread_local ThreadExitGuard t_exitGuard;

ModuleData& moduleData() {
  if (ModuleData* data = existingModuleData()) return *data;
  if (moduleDataSlot() == TLS_OUT_OF_INDEXES) throw Error::outOfMemory();
  auto data = std::make_unique<ModuleData>();
  if (!TlsSetValue(moduleDataSlot(), data.get())) throw Error::outOfMemory();
  static_cast<void>(&t_exitGuard);
  return *data.release();
}
#else
[[noreturn]] void moduleDataGone() {
  throw Error(adErrInvalidConnection, u"Quillmere.Connection",
              u"The thread is ending: its shared connection is closed.");
}

// Set once the thread's module data has been destroyed at thread exit. A
// root that outlives it (held in a static, say) then finds nothing to tear
// down instead of touching a destroyed object; a plain bool stays readable.
thread_local bool t_moduleGone = false;

struct ModuleDataHolder : ModuleData {
  ~ModuleDataHolder() { t_moduleGone = true; }
};

thread_local ModuleDataHolder t_moduleData;

ModuleData* existingModuleData() { return t_moduleGone ? nullptr : &t_moduleData; }
ModuleData& moduleData() {
  if (t_moduleGone) moduleDataGone();
  return t_moduleData;
}
#endif

}  // namespace

RefPtr<Connection> SharedConnectionRef() {
  ModuleData& data = moduleData();
  if (!data.sharedConnection) data.sharedConnection = makeRef<Connection>();
  return data.sharedConnection;
}

Connection& SharedConnection() { return *SharedConnectionRef(); }

RefPtr<Recordset> ListResultSet(ListSlot slot) {
  auto& rs = moduleData().lists.at(static_cast<std::size_t>(slot));
  if (!rs) rs = makeRef<Recordset>();
  return rs;
}

void TearDownModuleData() noexcept {
  // Runs from a destructor, where nothing can reach a client: a close that
  // fails still lets its slot go, so the thread never keeps a half-closed
  // connection or result set for the next root to trip over.
  auto closeQuietly = [](auto& object) {
    try {
      if (object->State() != adStateClosed) object->Close();
    } catch (...) {
    }
    object.reset();
  };
  ModuleData* existing = existingModuleData();
  if (!existing) return;
  ModuleData& data = *existing;
  if (data.sharedConnection) closeQuietly(data.sharedConnection);
  for (auto& rs : data.lists)
    if (rs) closeQuietly(rs);
}

void ReleaseThreadModuleData() noexcept {
#ifdef _WIN32
  ModuleData* data = existingModuleData();
  if (!data) return;
  TearDownModuleData();
  TlsSetValue(moduleDataSlot(), nullptr);
  delete data;
#endif
}

bool ReadInvSwitch(const Text& key) {
  static constexpr TextView kQuery = u"select isnull(KeyValue,0) as KeyValue from Inventory..tbInvSwitch where IDKey = ";
  Text sql;
  sql.reserve(kQuery.size() + key.size() + 8);  // the quotes, and room for a few doubled
  sql = kQuery;
  db::appendLiteral(sql, key);
  db::LookupRows rs = openLookup(sql);
  bool on = false;
  if (rs.RecordCount() >= 1) on = toBool(rs.value(u"KeyValue"));
  closeIfOpen(rs);
  return on;
}

Variant FieldOrDefault(const Variant& value, const Variant& defaultValue) {
  return value.isNull() ? defaultValue : value;
}

}  // namespace quillmere
