# SQLite: the system library on Linux; a cross build passes
# QUILLMERE_SQLITE_AMALGAMATION (the directory holding sqlite3.c) instead.
set(QUILLMERE_SQLITE_AMALGAMATION "" CACHE PATH "Directory with sqlite3.c/sqlite3.h to compile in")
if(QUILLMERE_SQLITE_AMALGAMATION)
  add_library(quillmere_sqlite3 STATIC ${QUILLMERE_SQLITE_AMALGAMATION}/sqlite3.c)
  target_include_directories(quillmere_sqlite3 SYSTEM PUBLIC ${QUILLMERE_SQLITE_AMALGAMATION})
  target_compile_definitions(quillmere_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
  add_library(SQLite::SQLite3 ALIAS quillmere_sqlite3)
else()
  find_package(SQLite3 REQUIRED)
endif()

# ODBC: unixODBC on Linux, the system's odbc32 on Windows.
option(QUILLMERE_ODBC "Build the ODBC provider" ON)
file(GLOB _odbc_sources ${PROJECT_SOURCE_DIR}/src/db/odbc/*.cpp)
if(NOT _odbc_sources)
  set(QUILLMERE_ODBC OFF)
endif()
if(QUILLMERE_ODBC)
  # The installer library (odbccp32, unixODBC's odbcinst) reads a data
  # source's settings: which driver it names and whether it fixes a TDS
  # version.
  if(WIN32)
    set(QUILLMERE_ODBC_LIBS odbc32 odbccp32)
  else()
    find_package(ODBC)
    find_library(QUILLMERE_ODBCINST_LIBRARY odbcinst)
    if(ODBC_FOUND AND QUILLMERE_ODBCINST_LIBRARY)
      set(QUILLMERE_ODBC_LIBS ODBC::ODBC ${QUILLMERE_ODBCINST_LIBRARY})
    else()
      message(WARNING "unixODBC not found: building without the ODBC provider")
      set(QUILLMERE_ODBC OFF)
    endif()
  endif()
endif()

find_package(Threads REQUIRED)
