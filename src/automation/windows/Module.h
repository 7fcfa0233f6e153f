// Module: process-wide state of the COM server DLL.
#pragma once

#include <windows.h>

#include <string>

namespace quillmere::com {

// The DLL's own module handle, set when the DLL is loaded.
HMODULE moduleHandle() noexcept;

// Full path of the DLL, as registered for InprocServer32 and the type library.
std::wstring modulePath();

// IClassFactory::LockServer counts, and so does every class factory a client
// holds; DllCanUnloadNow refuses while any lock is held or a client holds
// any object of the component.
void lockServer(bool lock) noexcept;

}  // namespace quillmere::com
