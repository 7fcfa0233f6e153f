// TypeLibWriter: writes the component's type library file.
//
// The library is written through the automation runtime's own creation
// interfaces (CreateTypeLib2, ICreateTypeLib2, ICreateTypeInfo) rather than
// compiled from IDL: MIDL-style compilers refuse a string default on a BSTR*
// parameter, which the component's optional text parameters need.
#pragma once

#include <string>

#include "TypeLibModel.h"

namespace quillmere::com {

// Writes lib to path for the system kind of the running process (32-bit
// Windows for a 32-bit build). Throws std::runtime_error naming the step and
// the HRESULT on failure.
void writeTypeLibrary(const LibraryModel& lib, const std::wstring& path);

}  // namespace quillmere::com
