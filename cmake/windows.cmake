# The Windows build, from the Linux one: the game cross-compiled with
# MinGW-w64 into BUILD/windows (a project of its own, cmake/windows-build.cmake,
# fed with the resources this build generates), its core tests run under Wine
# as part of this build's tests, and the real game under Wine on Xvfb.
# Skipped, with a note, where MinGW-w64 or Wine is missing.
# The sanitizer and fuzz builds test the Linux build only: nothing of theirs
# reaches the cross compiler.
if(KESTREL_SANITIZE OR KESTREL_SANITIZE_THREAD OR KESTREL_FUZZ)
  return()
endif()
find_program(KESTREL_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(KESTREL_WINE_PROGRAM wine)
if(NOT KESTREL_MINGW_CXX OR NOT KESTREL_WINE_PROGRAM)
  message(STATUS "No MinGW-w64 (posix) or Wine: the Windows build is left out")
  return()
endif()

set(KESTREL_WINDOWS_DIR ${CMAKE_BINARY_DIR}/windows)

# What the Windows backend's MP3 decoding must give: libmpg123's gapless
# decoding of bgm.mp3 (cmake/mp3-reference.cmake).
include(cmake/mp3-reference.cmake)
# The programs' icon: the character standing, the sheet's second cell.
set(KESTREL_ICON ${CMAKE_BINARY_DIR}/kestrel.ico)
add_custom_command(
  OUTPUT ${KESTREL_ICON}
  COMMAND kestrel-artgen ${CMAKE_SOURCE_DIR}/game/res/art/kestrel.art --ico ${KESTREL_ICON}
          --ico-cell 1 0
  DEPENDS kestrel-artgen ${CMAKE_SOURCE_DIR}/game/res/art/kestrel.art
  COMMENT "Drawing the Windows programs' icon")
add_custom_target(kestrel-icon DEPENDS ${KESTREL_ICON})
# toml++'s headers, for the Windows build's header-only toml++.
find_path(KESTREL_TOMLPP_DIR toml++/toml.h REQUIRED)
# stb's PNG encoder (libstb-dev), header-only, for the Windows tools.
find_path(KESTREL_STB_DIR stb_image_write.h PATH_SUFFIXES stb REQUIRED)
include(ExternalProject)
ExternalProject_Add(kestrel-windows
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${KESTREL_WINDOWS_DIR}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64.cmake
             -DCMAKE_BUILD_TYPE=Release
             -DKESTREL_RESOURCES_CPP=${KESTREL_RESOURCES_CPP}
             -DKESTREL_TOMLPP_DIR=${KESTREL_TOMLPP_DIR}
             -DKESTREL_WINE_ENV=${CMAKE_SOURCE_DIR}/tools/wine-env.sh
             -DKESTREL_MP3_REFERENCE=${KESTREL_MP3_REFERENCE}
             -DKESTREL_ICON=${KESTREL_ICON}
             -DKESTREL_STB_DIR=${KESTREL_STB_DIR}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  DEPENDS kestrel_resources kestrel-mp3-reference-pcm kestrel-icon)

# The Windows build's tests (its CTestTestfile) are this build's tests too,
# once it exists.
file(WRITE ${CMAKE_BINARY_DIR}/windows-tests.cmake
  "if(EXISTS \"${KESTREL_WINDOWS_DIR}/CTestTestfile.cmake\")\n"
  "  include(\"${KESTREL_WINDOWS_DIR}/CTestTestfile.cmake\")\n"
  "endif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/windows-tests.cmake)

# The game and the lab under Wine as Linux programs, for the tests that
# take a program to start (tests/e2e/pulse.sh starts it from its folder,
# beside kestrel.exe and bgm.mp3). They use the real-window tests' prefix,
# or the one KESTREL_E2E_WINEPREFIX names, and end Wine's processes from an
# earlier X server first.
foreach(program kestrel kestrel-lab)
  file(CONFIGURE OUTPUT ${KESTREL_WINDOWS_DIR}/${program}-wine @ONLY CONTENT [=[#!/bin/sh
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX="${KESTREL_E2E_WINEPREFIX:-/tmp/kestrel-wine-e2e-$(id -u)-$(printf '%s' "$here" | md5sum | head -c 8)}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver -k 2>/dev/null
sh "@CMAKE_SOURCE_DIR@/tools/wine-env.sh" "$WINEPREFIX" >/dev/null || exit 1
exec wine "$here/@program@.exe" "$@"
]=])
  file(CHMOD ${KESTREL_WINDOWS_DIR}/${program}-wine PERMISSIONS OWNER_READ OWNER_WRITE
    OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()

# Their prefixes are made before any of them starts (the first time 7 to
# 10 s, side by side, which no test's time limit should have to absorb).
execute_process(COMMAND id -u OUTPUT_VARIABLE KESTREL_UID OUTPUT_STRIP_TRAILING_WHITESPACE)
string(MD5 KESTREL_WINDOWS_DIR_HASH "${KESTREL_WINDOWS_DIR}")
string(SUBSTRING "${KESTREL_WINDOWS_DIR_HASH}" 0 8 KESTREL_WINDOWS_DIR_HASH)
# The real-window tests under Wine each end the wineserver of their prefix
# before each X server they start, so each has a prefix of its own: the
# game's test the one its programs take by default, the sound's and the
# lab's one named by KESTREL_E2E_WINEPREFIX.
set(KESTREL_E2E_WINE_PREFIX /tmp/kestrel-wine-e2e-${KESTREL_UID}-${KESTREL_WINDOWS_DIR_HASH})
add_test(NAME e2e.windows_wine_ready
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/wine-env.sh ${KESTREL_E2E_WINE_PREFIX}
          ${KESTREL_E2E_WINE_PREFIX}-pulse ${KESTREL_E2E_WINE_PREFIX}-lab)
set_tests_properties(e2e.windows_wine_ready PROPERTIES FIXTURES_SETUP wine_e2e TIMEOUT 120)

# The real-window tests under Wine, and the sound through a private
# PulseAudio server; each starts its own X server.
add_test(NAME e2e.windows_window
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/windows.sh ${KESTREL_WINDOWS_DIR}/kestrel.exe
          $<TARGET_FILE:kestrel-trace> ${CMAKE_SOURCE_DIR}/tools/wine-env.sh
          ${CMAKE_BINARY_DIR}/e2e-windows ${KESTREL_WINDOWS_DIR}/kestrel-frame-rate.exe)
set_tests_properties(e2e.windows_window PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED wine_e2e)
add_test(NAME e2e.windows_pulse_audio
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/pulse.sh ${KESTREL_WINDOWS_DIR}/kestrel-wine
          $<TARGET_FILE:kestrel-sound-probe> ${CMAKE_BINARY_DIR}/e2e-windows-pulse)
set_tests_properties(e2e.windows_pulse_audio PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77
  FIXTURES_REQUIRED wine_e2e ENVIRONMENT KESTREL_E2E_WINEPREFIX=${KESTREL_E2E_WINE_PREFIX}-pulse)
# The lab under Wine: the lab's own real-window test, as on Linux, through
# Direct3D 9 (left to itself the lab takes GDI on Xvfb, where an X window
# sized 32760 square and back is not drawn again: not yet understood).
add_test(NAME e2e.windows_lab_window
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/lab.sh ${KESTREL_WINDOWS_DIR}/kestrel-lab-wine
          $<TARGET_FILE:kestrel-trace> ${CMAKE_BINARY_DIR}/e2e-windows-lab renderer)
set_tests_properties(e2e.windows_lab_window PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED wine_e2e
  ENVIRONMENT "KESTREL_E2E_UNDER_WINE=1;KESTREL_E2E_WINEPREFIX=${KESTREL_E2E_WINE_PREFIX}-lab")
# They are the longest tests of a run: started first, also before a first
# run has left CTest the times of each.
set_tests_properties(e2e.windows_wine_ready e2e.windows_window e2e.windows_pulse_audio
  e2e.windows_lab_window PROPERTIES COST 1000)

# The GUI programs' icon and version information, and the tools' console,
# read from the .exe files.
add_test(NAME windows.resources
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/windows/resources_test.sh $<TARGET_FILE:kestrel-artgen>
          ${CMAKE_SOURCE_DIR}/game/res/art/kestrel.art ${KESTREL_ICON} ${KESTREL_WINDOWS_DIR})
set_tests_properties(windows.resources PROPERTIES TIMEOUT 120)

# The installer: a silent install into a fresh prefix, the installed game
# from its shortcut, the silent uninstall.
add_test(NAME e2e.windows_installer
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/installer.sh ${KESTREL_WINDOWS_DIR}/kestrel-setup.exe
          ${KESTREL_WINDOWS_DIR}/zip/kestrel $<TARGET_FILE:kestrel-trace>
          ${CMAKE_SOURCE_DIR}/tools/wine-env.sh ${CMAKE_BINARY_DIR}/e2e-windows-installer)
set_tests_properties(e2e.windows_installer PROPERTIES TIMEOUT 300 COST 1000)

# kestrel-trace.exe against this build's trace tool on the golden scripts,
# in the prefix of the Windows build's tests.
add_test(NAME windows.trace_tool
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/windows/trace_tool.sh $<TARGET_FILE:kestrel-trace>
          ${KESTREL_WINDOWS_DIR}/kestrel-trace.exe ${CMAKE_SOURCE_DIR}/tools/wine-env.sh
          /tmp/kestrel-wine-${KESTREL_UID} ${CMAKE_SOURCE_DIR}/tests/golden
          ${CMAKE_BINARY_DIR}/windows-trace-tool)
set_tests_properties(windows.trace_tool PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED wine)
