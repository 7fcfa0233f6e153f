# Shared part of the mingw-w64 cross toolchains. The including file sets
# QUILLMERE_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR first.
#
# The posix thread model is chosen on purpose: with GCC 12 the win32 model
# lacks std::mutex and std::thread, and winpthread links in statically, so
# the DLL still needs nothing beside it.
set(CMAKE_SYSTEM_NAME Windows)

foreach(tool_lang C:gcc CXX:g++)
  string(REPLACE ":" ";" pair ${tool_lang})
  list(GET pair 0 lang)
  list(GET pair 1 tool)
  find_program(CMAKE_${lang}_COMPILER
    NAMES ${QUILLMERE_MINGW_TRIPLE}-${tool}-posix ${QUILLMERE_MINGW_TRIPLE}-${tool}
    REQUIRED)
endforeach()
find_program(CMAKE_RC_COMPILER NAMES ${QUILLMERE_MINGW_TRIPLE}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${QUILLMERE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program and DLL of the cross build carries its C and C++ runtime
# inside: nothing to ship beside Quillmere.dll.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Programs built here (the type library generator) run under Wine.
find_program(QUILLMERE_WINE NAMES wine)
