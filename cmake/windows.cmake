# The Windows build, from the Linux one: the game cross-compiled with
# MinGW-w64 into BUILD/windows (a project of its own, cmake/windows-build.cmake,
# fed with the resources this build generates), its core tests run under Wine
# as part of this build's tests, and the real game under Wine on Xvfb.
# Skipped, with a note, where MinGW-w64 or Wine is missing.
find_program(KESTREL_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(KESTREL_WINE_PROGRAM wine)
if(NOT KESTREL_MINGW_CXX OR NOT KESTREL_WINE_PROGRAM)
  message(STATUS "No MinGW-w64 (posix) or Wine: the Windows build is left out")
  return()
endif()

set(KESTREL_WINDOWS_DIR ${CMAKE_BINARY_DIR}/windows)
include(ExternalProject)
ExternalProject_Add(kestrel-windows
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${KESTREL_WINDOWS_DIR}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64.cmake
             -DCMAKE_BUILD_TYPE=Release
             -DKESTREL_RESOURCES_CPP=${KESTREL_GEN_DIR}/resources_data.cpp
             -DKESTREL_WINE_ENV=${CMAKE_SOURCE_DIR}/tools/wine-env.sh
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  DEPENDS kestrel_resources)

# The Windows build's tests (its CTestTestfile) are this build's tests too,
# once it exists.
file(WRITE ${CMAKE_BINARY_DIR}/windows-tests.cmake
  "if(EXISTS \"${KESTREL_WINDOWS_DIR}/CTestTestfile.cmake\")\n"
  "  include(\"${KESTREL_WINDOWS_DIR}/CTestTestfile.cmake\")\n"
  "endif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/windows-tests.cmake)
