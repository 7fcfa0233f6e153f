// The type library's identity and the classes it holds.
//
// The order of creatableClasses() is the order of the type descriptions in
// the type library (each interface directly before its class); the Windows
// server writes the library and its registration in this order. The result
// set interfaces are described in the library too, so early-bound clients
// can walk a returned list, but have no class: clients receive them from the
// list methods and never create them.
#pragma once

#include <cstdint>
#include <span>

#include "automation/ClassInfo.h"

namespace quillmere::automation {

struct LibraryInfo {
  const char16_t* name;
  Guid libid;
  std::uint16_t majorVersion;
  std::uint16_t minorVersion;
  std::uint32_t lcid;
};

extern const LibraryInfo kLibrary;

// The ten classes, in type library order.
std::span<const ClassInfo* const> creatableClasses() noexcept;
// Recordset, Fields, Field.
std::span<const ClassInfo* const> resultSetInterfaces() noexcept;

// By ProgID ("Quillmere.Drug", any letter case) or by CLSID; null when none.
const ClassInfo* findClass(TextView progId) noexcept;
const ClassInfo* findClass(const Guid& clsid) noexcept;

}  // namespace quillmere::automation
