// DllRegisterServer and DllUnregisterServer.
//
// Registration writes, under HKEY_CLASSES_ROOT, the type library (through
// the automation runtime, which also records every interface) and for each
// class its CLSID key (ProgID, in-process server path, apartment threading,
// type library and version) and its ProgID key. Unregistration removes all
// of it and is safe to run when nothing is registered.
//
// A 32-bit and a 64-bit copy of the DLL may be registered side by side on
// 64-bit Windows: CLSID keys live in separate registry views, but ProgID
// keys are shared, so a ProgID key is removed only when no copy of the class
// remains registered in either view.
#include <windows.h>
#include <oleauto.h>
#include <olectl.h>

#include <string>

#include "ComPtr.h"
#include "Module.h"
#include "TypeLibModel.h"

namespace quillmere::com {
namespace {

const wchar_t* wide(const Text& t) { return reinterpret_cast<const wchar_t*>(t.c_str()); }
std::wstring wstr(const Text& t) { return std::wstring(wide(t), t.size()); }

// Writes one string value (the default value when name is null), creating
// the key on the way.
LSTATUS setString(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY h = nullptr;
  LSTATUS rc = RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                               nullptr, &h, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(h);
  return rc;
}

LSTATUS createKey(const std::wstring& key) {
  HKEY h = nullptr;
  LSTATUS rc = RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                               nullptr, &h, nullptr);
  if (rc == ERROR_SUCCESS) RegCloseKey(h);
  return rc;
}

LSTATUS deleteTree(const std::wstring& key) {
  LSTATUS rc = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
  if (rc == ERROR_SUCCESS) rc = RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
  return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
}

// The default value of a key, empty when there is none. view selects the
// 32- or 64-bit registry (0: this process's own).
std::wstring readDefault(const std::wstring& key, REGSAM view = 0) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ | view, &h) != ERROR_SUCCESS) return {};
  wchar_t buf[512];
  DWORD size = sizeof buf - sizeof(wchar_t);
  DWORD type = 0;
  LSTATUS rc = RegQueryValueExW(h, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(h);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return {};
  buf[size / sizeof(wchar_t)] = L'\0';
  return buf;
}

bool keyExists(const std::wstring& key, REGSAM view) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ | view, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

// The registry view of the other bitness; on 32-bit Windows it is the same
// view, where the class has just been removed.
constexpr REGSAM otherView = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;

HRESULT fromStatus(LSTATUS rc) { return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(rc); }

HRESULT registerClass(const LibraryModel& lib, const ClassModel& c, const std::wstring& path) {
  const std::wstring clsidKey = L"CLSID\\" + wstr(c.clsid);
  const std::wstring progId = wstr(c.progId);
  const std::wstring version = std::to_wstring(lib.majorVersion) + L"." + std::to_wstring(lib.minorVersion);
  const LSTATUS steps[] = {
      setString(clsidKey, nullptr, progId),
      setString(clsidKey + L"\\InprocServer32", nullptr, path),
      setString(clsidKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment"),
      setString(clsidKey + L"\\ProgID", nullptr, progId),
      setString(clsidKey + L"\\TypeLib", nullptr, wstr(lib.libid)),
      setString(clsidKey + L"\\VERSION", nullptr, version),
      createKey(clsidKey + L"\\Programmable"),
      setString(progId, nullptr, progId),
      setString(progId + L"\\CLSID", nullptr, wstr(c.clsid)),
  };
  for (LSTATUS rc : steps) {
    if (rc != ERROR_SUCCESS) return fromStatus(rc);
  }
  return S_OK;
}

HRESULT unregisterClass(const ClassModel& c) {
  const std::wstring clsidKey = L"CLSID\\" + wstr(c.clsid);
  const std::wstring progId = wstr(c.progId);
  HRESULT hr = fromStatus(deleteTree(clsidKey));
  bool ours = readDefault(progId + L"\\CLSID") == wstr(c.clsid);
  if (ours && !keyExists(clsidKey, otherView)) {
    HRESULT progHr = fromStatus(deleteTree(progId));
    if (SUCCEEDED(hr)) hr = progHr;
  }
  return hr;
}

HRESULT registerTypeLibrary(const std::wstring& path) {
  ComPtr<ITypeLib> tlb;
  HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, tlb.put());
  if (FAILED(hr)) return hr;
  std::wstring fullPath = path;
  return RegisterTypeLib(tlb.get(), fullPath.data(), nullptr);
}

// The type library's entry for one system kind, e.g.
// TypeLib\{LIBID}\5.0\409\win32.
std::wstring typeLibEntry(const LibraryModel& lib, SYSKIND syskind) {
  wchar_t version[32];
  _snwprintf(version, 32, L"\\%x.%x\\%x\\", lib.majorVersion, lib.minorVersion, lib.lcid);
  return L"TypeLib\\" + wstr(lib.libid) + version + (syskind == SYS_WIN64 ? L"win64" : L"win32");
}

// While the other bitness's copy stays registered, only this copy's entry
// goes: the runtime's UnRegisterTypeLib would also remove the interface keys
// that the other copy's registration wrote and still needs.
HRESULT unregisterTypeLibrary(const LibraryModel& lib) {
  const SYSKIND mine = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
  const SYSKIND other = mine == SYS_WIN64 ? SYS_WIN32 : SYS_WIN64;
  if (!keyExists(typeLibEntry(lib, mine), 0)) return S_OK;
  if (keyExists(typeLibEntry(lib, other), 0)) return fromStatus(deleteTree(typeLibEntry(lib, mine)));
  GUID libid;
  HRESULT hr = CLSIDFromString(wide(lib.libid), &libid);
  if (FAILED(hr)) return hr;
  return UnRegisterTypeLib(libid, lib.majorVersion, lib.minorVersion, lib.lcid, mine);
}

HRESULT unregisterAll() {
  const LibraryModel& lib = componentLibrary();
  HRESULT result = unregisterTypeLibrary(lib);
  for (const ClassModel& c : lib.classes) {
    if (c.clsid.empty()) continue;
    HRESULT hr = unregisterClass(c);
    if (SUCCEEDED(result)) result = hr;
  }
  return result;
}

}  // namespace
}  // namespace quillmere::com

STDAPI DllRegisterServer() {
  using namespace quillmere::com;
  const std::wstring path = modulePath();
  if (path.empty()) return SELFREG_E_CLASS;
  HRESULT hr = registerTypeLibrary(path);
  for (const ClassModel& c : componentLibrary().classes) {
    if (FAILED(hr)) break;
    if (!c.clsid.empty()) hr = registerClass(componentLibrary(), c, path);
  }
  // Half a registration is worse than none: a client would find a class
  // whose server or type library is missing.
  if (FAILED(hr)) unregisterAll();
  return hr;
}

STDAPI DllUnregisterServer() { return quillmere::com::unregisterAll(); }
