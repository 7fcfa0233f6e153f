// makedemo: writes the demo Inventory database for the Windows-side suites,
// replacing an earlier one, with the library's own creator, so the suites
// need nothing from the Linux build.
//
//   makedemo PATH
#include <cstdio>
#include <exception>

#include "quillmere/DemoDatabase.h"
#include "quillmere/Text.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: makedemo PATH\n");
    return 2;
  }
  try {
    const quillmere::Text path(reinterpret_cast<const char16_t*>(argv[1]));
    quillmere::createDemoDatabase(quillmere::toUtf8(path), true);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "makedemo: %s\n", e.what());
    return 1;
  }
  return 0;
}
