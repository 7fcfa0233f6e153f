// The DLL's entry point, its module handle and lock count, and the export
// that answers whether the DLL may go: only when no client holds an object
// of it (each one a client holds has a wrapper) and no lock or factory is
// held.
#include "Module.h"

#include <objbase.h>

#include <atomic>

#include "ComObject.h"
#include "root/ModuleData.h"

namespace quillmere::com {
namespace {

HMODULE g_module = nullptr;
std::atomic<long> g_locks{0};

}  // namespace

HMODULE moduleHandle() noexcept { return g_module; }

std::wstring modulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(g_module, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

void lockServer(bool lock) noexcept {
  if (lock) {
    g_locks.fetch_add(1);
  } else {
    g_locks.fetch_sub(1);
  }
}

}  // namespace quillmere::com

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) quillmere::com::g_module = instance;
  // A client thread that ends without its root's teardown leaves its module
  // data (connection, list result sets) behind; it goes with the thread.
  if (reason == DLL_THREAD_DETACH) quillmere::ReleaseThreadModuleData();
  return TRUE;
}

// Objects that only a thread's module data holds do not keep the DLL: the
// module data is not a client's. What it may hold here is harmless to leave
// behind, and it is not left behind:
//  - no root is alive, since no client holds anything, and every root's
//    teardown closed and released its thread's module data; what a thread
//    has since is what a rootless object (a lone ChargeSlip, a Drug that
//    outlived its root) made anew on first use: a closed connection and
//    closed result sets, memory that holds no database, file or driver;
//  - the DLL stays mapped while any thread has module data: the C++
//    runtime registers the data's thread-exit guard (ModuleData.cpp) with a
//    reference to this module, which it drops only after the guard has run
//    at the thread's end and freed the data. So unloading never strands a
//    thread's data, nor frees it from another thread under the loader lock;
//    the last thread to end with module data lets the DLL go.
STDAPI DllCanUnloadNow() {
  return quillmere::com::g_locks.load() == 0 && quillmere::com::liveWrappers() == 0 ? S_OK : S_FALSE;
}
