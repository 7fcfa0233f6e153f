// libsmoke: the component's library inside a Windows program, without COM.
// It shows that what the DLL links in works on Windows itself: the SQLite
// amalgamation (on a database file whose path holds non-ASCII letters), the
// per-thread module data behind clsDrug, and the system's ODBC.
//
//   libsmoke
//
// Prints each mismatch and a closing "N passed, N failed" line.
#include <windows.h>

#include <cstdio>
#include <string>

#include "quillmere/Connection.h"
#include "quillmere/Convert.h"
#include "quillmere/DemoDatabase.h"
#include "quillmere/Error.h"
#include "quillmere/Recordset.h"
#include "quillmere/clsDrug.h"

using namespace quillmere;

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

Text fromWide(const std::wstring& w) { return Text(reinterpret_cast<const char16_t*>(w.c_str()), w.size()); }

std::wstring tempDatabasePath() {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  return std::wstring(dir) + L"Quillmere pr\u00fcfung " + std::to_wstring(GetCurrentProcessId()) + L".db";
}

void embeddedDatabase(const std::wstring& path) {
  const Text connection = u"Provider=SQLite;Data Source=" + fromWide(path);
  try {
    createDemoDatabase(toUtf8(fromWide(path)), true);
    expect(GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES, "the demo database is a file at its path");

    auto c = makeRef<Connection>();
    c->Open(connection);
    RefPtr<Recordset> rs = c->Execute(u"Inventory.dbo.Drug_Info 'AMX500','20' ");
    expect(rs && !rs->isEOF(), "Drug_Info finds AMX500");
    if (rs && !rs->isEOF()) {
      expect(toText(rs->value(u"DrugCode")) == u"AMX500", "Drug_Info answers with the item's code");
      expect(toText(rs->value(u"stat")) == u"A", "Drug_Info marks AMX500 as nearly expiring");
    }
    c->Close();

    auto root = makeRef<clsDrug>();
    expect(root->InitConnect(connection), "clsDrug.InitConnect opens the shared connection");
    expect(root->Drug() != nullptr, "the root hands out its Drug");
  } catch (const Error& e) {
    expect(false, std::string("embedded database: ") + e.what());
  }
  DeleteFileW(path.c_str());
}

void odbc() {
#ifdef QUILLMERE_HAVE_ODBC
  auto c = makeRef<Connection>();
  try {
    c->Open(u"Driver={Quillmere No Such Driver};Server=nowhere;UID=pharmacist;PWD=s3cret-pw");
    expect(false, "ODBC: a driver that does not exist is refused");
  } catch (const Error& e) {
    const std::string text = toUtf8(e.description());
    expect(!text.empty(), "ODBC: the refusal carries the driver manager's text");
    expect(text.find("s3cret-pw") == std::string::npos, "ODBC: the refusal does not show the password");
    expect(c->State() == adStateClosed, "ODBC: the connection stays closed");
  }
#endif
}

}  // namespace

int wmain() {
  embeddedDatabase(tempDatabasePath());
  odbc();
  std::printf("libsmoke (%d-bit): %d passed, %d failed\n", static_cast<int>(sizeof(void*) * 8), g_passed, g_failed);
  return g_failed == 0 ? 0 : 1;
}
