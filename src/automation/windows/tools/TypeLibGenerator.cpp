// quillmere-tlbgen: writes Quillmere.tlb from the member tables linked into
// it. The build runs it (under Wine on a Linux host) before linking the DLL
// that embeds the file.
//
//   quillmere-tlbgen OUTPUT.tlb
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <exception>
#include <string>

#include "TypeLibModel.h"
#include "TypeLibWriter.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quillmere-tlbgen OUTPUT.tlb\n");
    return 2;
  }
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    std::fprintf(stderr, "quillmere-tlbgen: COM did not start\n");
    return 1;
  }
  int rc = 0;
  try {
    std::wstring path = argv[1];
    DeleteFileW(path.c_str());
    quillmere::com::writeTypeLibrary(quillmere::com::componentLibrary(), path);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillmere-tlbgen: %s\n", e.what());
    rc = 1;
  }
  CoUninitialize();
  return rc;
}
