// The module data of mdlDrug: one shared connection and the seven list
// result sets per client thread.
//
// Every item is created empty on first use; InitConnect opens the
// connection; the teardown of any root on the thread closes and releases all
// of it, also under objects that clients still hold.
#pragma once

#include "quillmere/Connection.h"
#include "quillmere/Recordset.h"
#include "quillmere/Text.h"
#include "quillmere/Variant.h"

namespace quillmere {

// The seven list result sets, in declaration order.
enum class ListSlot : int {
  PendingRequests,
  Profile,  // ListProfile and ListProfileGeneric share it
  UnitDose,
  PostedDrugs,
  PostedCSR,
  ChargeSlip,
  ChargeSlipCSR,
  Count
};

// The calling thread's shared connection, created closed if absent.
Connection& SharedConnection();
RefPtr<Connection> SharedConnectionRef();
// The calling thread's list result set of a slot, created closed if absent.
RefPtr<Recordset> ListResultSet(ListSlot slot);

// The root's teardown of the module data: close the connection if open and
// release it, then each list result set in slot order.
void TearDownModuleData() noexcept;

// Frees the calling thread's module data when the thread ends (Windows: the
// DLL's thread-detach notification; elsewhere thread_local does it).
void ReleaseThreadModuleData() noexcept;

// True when the switch row of tbInvSwitch whose IDKey equals key holds a
// non-zero KeyValue. No error handling of its own.
bool ReadInvSwitch(const Text& key);

// The column's value, or the default when it is Null.
Variant FieldOrDefault(const Variant& value, const Variant& defaultValue);

}  // namespace quillmere
