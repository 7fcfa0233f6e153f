// SPDX-License-Identifier: MIT
//
// quillmere-msireg: writes the registration of both DLLs as rows of the
// installer's Registry table, from the member tables linked into it, so that
// the MSI registers the component without running DllRegisterServer.
//
//   quillmere-msireg OUTPUT_DIR
//
// writes three WiX include files for installer/Quillmere.wxs:
//   Registration32.wxi, Registration64.wxi  what DllRegisterServer of that
//       copy writes into its own registry view: each class's CLSID key, each
//       interface's key, the type library's entries for its system kind
//       (under the library's locale and the neutral one);
//   RegistrationShared.wxi  the keys both views share: the ProgIDs and the
//       type library's version key.
// The file of the 32-bit DLL is [#Dll32], that of the 64-bit one [#Dll64].
// Keys the installer wrote go again at uninstall; "*" creates and removes
// a key that holds no value.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "TypeLibModel.h"

namespace {

using quillmere::Text;
using quillmere::toUtf8;
using namespace quillmere::com;

// IPSFactoryBuffer of the automation runtime's type library marshaler, the
// proxy of every dual interface.
constexpr char kTypeLibMarshaler[] = "{00020424-0000-0000-C000-000000000046}";

std::string xmlEscaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

class IncludeFile {
 public:
  void value(const std::string& key, const std::string& name, const std::string& value) {
    rows_ += "  <RegistryValue Root=\"HKCR\" Key=\"" + xmlEscaped(key) + "\"";
    if (!name.empty()) rows_ += " Name=\"" + xmlEscaped(name) + "\"";
    rows_ += " Type=\"string\" Value=\"" + xmlEscaped(value) + "\"/>\n";
  }
  void defaultValue(const std::string& key, const std::string& value) { this->value(key, "", value); }
  void emptyKey(const std::string& key) { value(key, "*", ""); }

  void write(const std::filesystem::path& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<!-- Written by quillmere-msireg from the member tables. Do not edit. -->\n"
           "<Include>\n"
        << rows_ << "</Include>\n";
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
  }

 private:
  std::string rows_;
};

std::string hex(unsigned n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x", n);
  return buf;
}

// What DllRegisterServer and the runtime's RegisterTypeLib write into one
// registry view for the copy whose file is fileRef.
IncludeFile viewRegistration(const LibraryModel& lib, const std::string& syskind, const std::string& fileRef,
                             const std::string& directoryRef) {
  IncludeFile f;
  const std::string libid = toUtf8(lib.libid);
  const std::string version = std::to_string(lib.majorVersion) + "." + std::to_string(lib.minorVersion);
  for (const ClassModel& c : lib.classes) {
    const std::string itf = "Interface\\" + toUtf8(c.iid);
    f.defaultValue(itf, toUtf8(c.interfaceName));
    f.defaultValue(itf + "\\ProxyStubClsid", kTypeLibMarshaler);
    f.defaultValue(itf + "\\ProxyStubClsid32", kTypeLibMarshaler);
    f.defaultValue(itf + "\\TypeLib", libid);
    f.value(itf + "\\TypeLib", "Version", version);
    if (c.clsid.empty()) continue;
    const std::string key = "CLSID\\" + toUtf8(c.clsid);
    const std::string progId = toUtf8(c.progId);
    f.defaultValue(key, progId);
    f.defaultValue(key + "\\InprocServer32", fileRef);
    f.value(key + "\\InprocServer32", "ThreadingModel", "Apartment");
    f.defaultValue(key + "\\ProgID", progId);
    f.defaultValue(key + "\\TypeLib", libid);
    f.defaultValue(key + "\\VERSION", version);
    f.emptyKey(key + "\\Programmable");
  }
  const std::string versionKey = "TypeLib\\" + libid + "\\" + hex(lib.majorVersion) + "." + hex(lib.minorVersion);
  // The library's own locale, and the neutral one where the proxies between
  // apartments look the file up.
  f.defaultValue(versionKey + "\\" + hex(lib.lcid) + "\\" + syskind, fileRef);
  f.defaultValue(versionKey + "\\0\\" + syskind, fileRef);
  f.defaultValue(versionKey + "\\FLAGS", "0");
  f.defaultValue(versionKey + "\\HELPDIR", directoryRef);
  return f;
}

IncludeFile sharedRegistration(const LibraryModel& lib) {
  IncludeFile f;
  for (const ClassModel& c : lib.classes) {
    if (c.clsid.empty()) continue;
    const std::string progId = toUtf8(c.progId);
    f.defaultValue(progId, progId);
    f.defaultValue(progId + "\\CLSID", toUtf8(c.clsid));
  }
  f.defaultValue("TypeLib\\" + toUtf8(lib.libid) + "\\" + hex(lib.majorVersion) + "." + hex(lib.minorVersion),
                 toUtf8(lib.name));
  return f;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quillmere-msireg OUTPUT_DIR\n");
    return 2;
  }
  try {
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const LibraryModel& lib = componentLibrary();
    viewRegistration(lib, "win32", "[#Dll32]", "[INSTALLDIR32]").write(dir / "Registration32.wxi");
    viewRegistration(lib, "win64", "[#Dll64]", "[INSTALLDIR64]").write(dir / "Registration64.wxi");
    sharedRegistration(lib).write(dir / "RegistrationShared.wxi");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillmere-msireg: %s\n", e.what());
    return 1;
  }
  return 0;
}
