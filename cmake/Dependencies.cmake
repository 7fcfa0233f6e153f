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
if(QUILLMERE_ODBC)
  if(WIN32)
    set(QUILLMERE_ODBC_LIBS odbc32)
  else()
    find_package(ODBC)
    if(ODBC_FOUND)
      set(QUILLMERE_ODBC_LIBS ODBC::ODBC)
    else()
      message(WARNING "unixODBC not found: building without the ODBC provider")
      set(QUILLMERE_ODBC OFF)
    endif()
  endif()
endif()

find_package(Threads REQUIRED)
