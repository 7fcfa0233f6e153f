// The DLL's entry point, its module handle and lock count, and the two
// exports that hand out class objects and answer whether the DLL may go.
#include "Module.h"

#include <objbase.h>

#include <atomic>

#include "quillmere/Object.h"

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
  // Thread notifications stay on: the statically linked runtime frees the
  // per-thread module data through them.
  if (reason == DLL_PROCESS_ATTACH) quillmere::com::g_module = instance;
  return TRUE;
}

STDAPI DllCanUnloadNow() {
  return quillmere::com::g_locks.load() == 0 && quillmere::Object::liveObjects() == 0 ? S_OK : S_FALSE;
}

STDAPI DllGetClassObject(REFCLSID, REFIID, LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}
