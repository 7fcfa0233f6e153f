# SPDX-License-Identifier: MIT
#
# What `cmake --install` puts under the prefix, and the Debian package made of
# it (cpack -G DEB):
#
#   include/quillmere/*.h            the public headers, Version.h among them
#   lib/libquillmere.{so.*,a}         the library (shared with BUILD_SHARED_LIBS)
#   lib/cmake/Quillmere/              find_package(Quillmere) and Quillmere::quillmere
#   lib/pkgconfig/quillmere.pc        pkg-config --cflags --libs quillmere
#   bin/quillmere                     the command-line host
#   share/man/man1/quillmere.1.gz     its man page
#   share/bash-completion/completions/quillmere   its bash completion
#   share/quillmere/sql/              the SQL of the embedded Inventory database
#   share/doc/quillmere/              README, CHANGELOG, LICENSE (also as copyright), docs/
#
# A cross build of the Windows server ships as a zip and an MSI instead
# (scripts/build-windows), so none of this applies there.
if(WIN32 OR NOT QUILLMERE_INSTALL)
  return()
endif()

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QUILLMERE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quillmere)
set(QUILLMERE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/quillmere)

install(TARGETS ${QUILLMERE_PUBLIC_TARGET} EXPORT QuillmereTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
    NAMELINK_COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/quillmere ${PROJECT_BINARY_DIR}/include/quillmere
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development
  FILES_MATCHING PATTERN "*.h")
if(TARGET quillmere_cli)
  install(TARGETS quillmere_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
endif()
# The host writes both from its command declarations as it is built
# (app/CMakeLists.txt); bash-completion loads a command's file by its name.
if(TARGET quillmere_cli_docs)
  get_target_property(QUILLMERE_MAN_PAGE quillmere_cli_docs MAN_PAGE)
  get_target_property(QUILLMERE_COMPLETION quillmere_cli_docs COMPLETION)
  install(FILES ${QUILLMERE_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)
  install(FILES ${QUILLMERE_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    RENAME quillmere COMPONENT Runtime)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/db/schema.sql ${PROJECT_SOURCE_DIR}/db/procedures.sql
  ${PROJECT_SOURCE_DIR}/db/demo.sql
  DESTINATION ${CMAKE_INSTALL_DATADIR}/quillmere/sql COMPONENT Runtime)
file(GLOB QUILLMERE_DOCS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  ${PROJECT_SOURCE_DIR}/LICENSE ${QUILLMERE_DOCS}
  DESTINATION ${QUILLMERE_DOC_DIR} COMPONENT Runtime)
# Where Debian's tools and users look for a package's licence. (Its history
# stays CHANGELOG.md: a native package's changelog.gz would have to be in
# Debian's changelog format.)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${QUILLMERE_DOC_DIR} RENAME copyright
  COMPONENT Runtime)

# A static library passes its own dependencies on to whoever links it; a
# shared one keeps them to itself.
get_target_property(QUILLMERE_PUBLIC_TYPE ${QUILLMERE_PUBLIC_TARGET} TYPE)
if(QUILLMERE_PUBLIC_TYPE STREQUAL "STATIC_LIBRARY")
  set(QUILLMERE_STATIC ON)
else()
  set(QUILLMERE_STATIC OFF)
endif()
# quillmere.pc finds its prefix from where it lies, so an unpacked package
# or a staged install works as well as the configured prefix. A directory
# given as an absolute path lies nowhere in particular relative to the
# file, so then both are written as they will be installed.
# pkg-config splits Cflags and Libs as a shell does, so a blank in them
# is written escaped (it escapes ${pcfiledir} itself).
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  string(REPLACE " " "\\ " QUILLMERE_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  string(REPLACE " " "\\ " QUILLMERE_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  string(REPLACE " " "\\ " QUILLMERE_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH to_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  set(QUILLMERE_PC_PREFIX "\${pcfiledir}/${to_prefix}")
  set(QUILLMERE_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(QUILLMERE_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
# With only the static library there is no shared one to carry its
# dependencies, so they stand in Requires and Libs: a plain `pkg-config
# --libs quillmere` must link, not only one with --static.
set(QUILLMERE_PC_REQUIRES "")
set(QUILLMERE_PC_LIBS "")
if(QUILLMERE_STATIC)
  # odbc.pc would ask for libltdl's static library, which the driver
  # manager's own users never need: -lodbc is enough, with -lodbcinst for
  # reading a data source's settings.
  set(QUILLMERE_PC_REQUIRES "sqlite3")
  if(QUILLMERE_ODBC)
    set(QUILLMERE_PC_LIBS " -lodbc -lodbcinst -pthread")
  else()
    set(QUILLMERE_PC_LIBS " -pthread")
  endif()
endif()

install(EXPORT QuillmereTargets NAMESPACE Quillmere:: DESTINATION ${QUILLMERE_CMAKE_DIR}
  COMPONENT Development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/templates/QuillmereConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QuillmereConfig.cmake INSTALL_DESTINATION ${QUILLMERE_CMAKE_DIR})
# Within one major release the interface only grows.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuillmereConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuillmereConfig.cmake ${PROJECT_BINARY_DIR}/QuillmereConfigVersion.cmake
  DESTINATION ${QUILLMERE_CMAKE_DIR} COMPONENT Development)
configure_file(${PROJECT_SOURCE_DIR}/cmake/templates/quillmere.pc.in ${PROJECT_BINARY_DIR}/quillmere.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/quillmere.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT Development)

# The Debian package: one package with the library, the headers, the host
# and the SQL. dpkg-shlibdeps derives the run-time dependencies from what the
# binaries link; a static library also needs the development packages of
# what it links, for the programs built with it.
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VENDOR "Quillmere")
# Whoever builds the package for a site names themselves (-DCPACK_PACKAGE_CONTACT=...).
if(NOT CPACK_PACKAGE_CONTACT)
  set(CPACK_PACKAGE_CONTACT "Quillmere maintainers <quillmere@localhost>")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_INSTALL_DIRECTORY quillmere)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The shlibs file says which packages satisfy a program built against this
# library: any later release of the same major version, whose ABI only
# grows, and none of the next, which is another soname in a package of the
# same name. CPack's own file would ask for exactly this version, so that
# every fix would break the programs built against the one before.
if(NOT QUILLMERE_STATIC)
  get_target_property(QUILLMERE_SOVERSION ${QUILLMERE_PUBLIC_TARGET} SOVERSION)
  math(EXPR QUILLMERE_NEXT_MAJOR "${PROJECT_VERSION_MAJOR} + 1")
  file(WRITE ${PROJECT_BINARY_DIR}/debian/shlibs
    "libquillmere ${QUILLMERE_SOVERSION} quillmere (>= ${PROJECT_VERSION}), quillmere (<< ${QUILLMERE_NEXT_MAJOR}~)\n")
  # The library's package activates dpkg's ldconfig trigger, as Debian's tools expect.
  file(WRITE ${PROJECT_BINARY_DIR}/debian/triggers "activate-noawait ldconfig\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/shlibs ${PROJECT_BINARY_DIR}/debian/triggers)
endif()
# Continuation lines start with the one blank CPack adds: more would make
# them lines shown as they stand, unwrapped.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The business objects of a hospital pharmacy inventory (item lookup with
stock, expiry and price, patient medication records, dispensing postings,
document numbering) over an embedded SQLite Inventory database or SQL
Server through ODBC; C++20 headers, CMake and pkg-config files, and the
quillmere command-line host.")
if(QUILLMERE_STATIC)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsqlite3-dev")
  if(QUILLMERE_ODBC)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", unixodbc-dev")
  endif()
endif()
# A project that builds Quillmere inside its own makes its own packages.
if(PROJECT_IS_TOP_LEVEL)
  include(CPack)
endif()
