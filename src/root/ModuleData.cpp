// mdlDrug: the per-thread module data and the switch reader.
//
// thread_local gives each client thread (each apartment, on Windows) its
// own connection and list result sets, which is exactly the sharing the
// component promises: one set per thread, none across threads.
#include "root/ModuleData.h"

#include <array>

#include "db/CommandText.h"
#include "quillmere/Convert.h"
#include "quillmere/Error.h"

namespace quillmere {

namespace {

struct ModuleData {
  RefPtr<Connection> sharedConnection;
  std::array<RefPtr<Recordset>, static_cast<std::size_t>(ListSlot::Count)> lists;
};

// Set once the thread's module data has been destroyed at thread exit. A
// root that outlives it (held in a static, say) then finds nothing to tear
// down instead of touching a destroyed object; a plain bool stays readable.
thread_local bool t_moduleGone = false;

struct ModuleDataHolder : ModuleData {
  ~ModuleDataHolder() { t_moduleGone = true; }
};

thread_local ModuleDataHolder t_module;

}  // namespace

[[noreturn]] void moduleDataGone() {
  throw Error(adErrInvalidConnection, u"Quillmere.Connection",
              u"The thread is ending: its shared connection is closed.");
}

RefPtr<Connection> SharedConnectionRef() {
  if (t_moduleGone) moduleDataGone();
  if (!t_module.sharedConnection) t_module.sharedConnection = makeRef<Connection>();
  return t_module.sharedConnection;
}

Connection& SharedConnection() { return *SharedConnectionRef(); }

RefPtr<Recordset> ListResultSet(ListSlot slot) {
  if (t_moduleGone) moduleDataGone();
  auto& rs = t_module.lists.at(static_cast<std::size_t>(slot));
  if (!rs) rs = makeRef<Recordset>();
  return rs;
}

void TearDownModuleData() noexcept {
  if (t_moduleGone) return;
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
  if (t_module.sharedConnection) closeQuietly(t_module.sharedConnection);
  for (auto& rs : t_module.lists)
    if (rs) closeQuietly(rs);
}

bool ReadInvSwitch(const Text& key) {
  auto rs = makeRef<Recordset>();
  rs->setCursorLocation(adUseClient);
  Text sql = u"select isnull(KeyValue,0) as KeyValue from Inventory..tbInvSwitch where IDKey = ";
  sql += db::quoteLiteral(key);
  rs->Open(sql, &SharedConnection(), adOpenDynamic, adLockReadOnly, -1);
  bool on = false;
  if (rs->RecordCount() >= 1) on = toBool(rs->value(u"KeyValue"));
  if (rs->State() != adStateClosed) rs->Close();
  return on;
}

Variant FieldOrDefault(const Variant& value, const Variant& defaultValue) {
  return value.isNull() ? defaultValue : value;
}

}  // namespace quillmere
