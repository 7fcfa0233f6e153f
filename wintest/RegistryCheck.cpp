// regcheck: compares the registry with what DllRegisterServer and
// DllUnregisterServer should have left, for both registry views at once.
//
//   regcheck STATE32 STATE64 [DLL32] [DLL64]
//
// STATE is "on" (that copy of the DLL is registered; its path follows) or
// "off". Checked per view: every class's CLSID key with its server path,
// apartment threading, ProgID, type library and version; every interface key;
// the type library's entry for that system kind. Shared by both views: the
// ProgID keys and the type library's version key, present while either copy
// is registered. Must run as a 64-bit program to see both views.
//
// Prints each mismatch and a closing "N passed, N failed" line.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

#include "TypeLibModel.h"

using namespace quillmere;
using namespace quillmere::com;

namespace {

int g_passed = 0;
int g_failed = 0;

void expect(bool ok, const std::string& what) {
  if (ok) {
    ++g_passed;
  } else {
    ++g_failed;
    std::printf("FAIL: %s\n", what.c_str());
  }
}

std::wstring wstr(const Text& t) { return std::wstring(reinterpret_cast<const wchar_t*>(t.c_str()), t.size()); }
std::string utf8(const std::wstring& w) {
  return toUtf8(TextView(reinterpret_cast<const char16_t*>(w.c_str()), w.size()));
}

struct Key {
  bool exists = false;
  HKEY h = nullptr;
  Key(const std::wstring& path, REGSAM view) {
    exists = RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ | view, &h) == ERROR_SUCCESS;
  }
  ~Key() {
    if (h) RegCloseKey(h);
  }
  std::optional<std::wstring> value(const wchar_t* name = nullptr) const {
    if (!exists) return std::nullopt;
    wchar_t buf[1024];
    DWORD size = sizeof buf - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
      return std::nullopt;
    }
    buf[size / sizeof(wchar_t)] = L'\0';
    return std::wstring(buf);
  }
};

bool equalsIgnoreCase(const std::optional<std::wstring>& a, const std::wstring& b) {
  return a && CompareStringOrdinal(a->c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

void checkView(const LibraryModel& lib, const char* viewName, REGSAM view, const std::optional<std::wstring>& dll) {
  const std::string v = std::string(viewName) + "-bit view: ";
  const bool on = dll.has_value();
  for (const ClassModel& c : lib.classes) {
    if (c.clsid.empty()) continue;
    const std::wstring clsidKey = L"CLSID\\" + wstr(c.clsid);
    const std::string at = v + toUtf8(c.name);
    Key clsid(clsidKey, view);
    expect(clsid.exists == on, at + (on ? ": CLSID key present" : ": CLSID key removed"));
    if (!on) continue;
    Key server(clsidKey + L"\\InprocServer32", view);
    expect(equalsIgnoreCase(server.value(), *dll), at + ": InprocServer32 is " + utf8(*dll));
    expect(server.value(L"ThreadingModel") == std::wstring(L"Apartment"), at + ": ThreadingModel Apartment");
    expect(Key(clsidKey + L"\\ProgID", view).value() == wstr(c.progId), at + ": ProgID");
    expect(Key(clsidKey + L"\\TypeLib", view).value() == wstr(lib.libid), at + ": TypeLib");
    expect(Key(clsidKey + L"\\VERSION", view).value() == std::wstring(L"5.0"), at + ": VERSION 5.0");
  }
  // The runtime may record an interface in both views whichever copy
  // registered it, so only "registered in its own view" is checked per view;
  // "removed everywhere" is checked once nothing is registered.
  for (const ClassModel& c : lib.classes) {
    Key itf(L"Interface\\" + wstr(c.iid), view);
    if (on) expect(itf.exists, v + toUtf8(c.interfaceName) + ": interface registered");
  }
  const wchar_t* syskind = view == KEY_WOW64_32KEY ? L"win32" : L"win64";
  Key tlbEntry(L"TypeLib\\" + wstr(lib.libid) + L"\\5.0\\409\\" + syskind, view);
  expect(tlbEntry.exists == on, v + "type library entry " + utf8(syskind) + (on ? " present" : " removed"));
  if (on) expect(equalsIgnoreCase(tlbEntry.value(), *dll), v + "type library entry points at the DLL");
}

std::optional<std::wstring> parseState(const wchar_t* state, int& next, int argc, wchar_t** argv) {
  if (std::wstring(state) == L"off") return std::nullopt;
  if (std::wstring(state) != L"on" || next >= argc) {
    std::fprintf(stderr, "usage: regcheck on|off on|off [DLL32] [DLL64]\n");
    std::exit(2);
  }
  return std::wstring(argv[next++]);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: regcheck on|off on|off [DLL32] [DLL64]\n");
    return 2;
  }
  int next = 3;
  const auto dll32 = parseState(argv[1], next, argc, argv);
  const auto dll64 = parseState(argv[2], next, argc, argv);
  const LibraryModel& lib = componentLibrary();

  checkView(lib, "32", KEY_WOW64_32KEY, dll32);
  checkView(lib, "64", KEY_WOW64_64KEY, dll64);

  const bool any = dll32 || dll64;
  if (!any) {
    for (const ClassModel& c : lib.classes) {
      for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        expect(!Key(L"Interface\\" + wstr(c.iid), view).exists,
               toUtf8(c.interfaceName) + ": interface removed from the " +
                   (view == KEY_WOW64_32KEY ? "32" : "64") + "-bit view");
      }
    }
  }
  for (const ClassModel& c : lib.classes) {
    if (c.clsid.empty()) continue;
    Key progId(wstr(c.progId) + L"\\CLSID", KEY_WOW64_64KEY);
    expect(progId.exists == any, toUtf8(c.progId) + (any ? ": ProgID present" : ": ProgID removed"));
    if (any) expect(progId.value() == wstr(c.clsid), toUtf8(c.progId) + ": ProgID names the CLSID");
  }
  expect(Key(L"TypeLib\\" + wstr(lib.libid), KEY_WOW64_64KEY).exists == any,
         any ? "type library key present" : "type library key removed");

  std::printf("regcheck (%s, %s): %d passed, %d failed\n", dll32 ? "32 on" : "32 off", dll64 ? "64 on" : "64 off",
              g_passed, g_failed);
  return g_failed == 0 ? 0 : 1;
}
