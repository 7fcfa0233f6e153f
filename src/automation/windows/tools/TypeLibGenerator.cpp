// quillmere-tlbgen: writes Quillmere.tlb and the source of the dual vtables
// from the member tables linked into it. The build runs it (under Wine on a
// Linux host) before compiling and linking the DLL that embeds both.
//
//   quillmere-tlbgen OUTPUT.tlb [VTABLES.cpp]
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "TypeLibModel.h"
#include "TypeLibWriter.h"
#include "VtableWriter.h"

namespace {

void writeText(const std::wstring& path, const std::string& text) {
  std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write the dual vtables");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: quillmere-tlbgen OUTPUT.tlb [VTABLES.cpp]\n");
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
    if (argc == 3) writeText(argv[2], quillmere::com::dualVtablesSource(quillmere::com::componentLibrary()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillmere-tlbgen: %s\n", e.what());
    rc = 1;
  }
  CoUninitialize();
  return rc;
}
