// VtableWriter: writes the C++ source of the dual vtables.
//
// Early-bound clients call a dual interface through its vtable, slot by
// slot, with the C signature the type library gives each slot. Those
// signatures follow from the member tables, which are data of the built
// component, so they are written out as a source file by the same
// generator that writes the type library, from the same description, and
// compiled into the DLL after it.
#pragma once

#include <string>

#include "TypeLibModel.h"

namespace quillmere::com {

// The source text; one function per slot of every interface, and the table
// of vtables that ComObject looks interfaces up in.
std::string dualVtablesSource(const LibraryModel& lib);

}  // namespace quillmere::com
