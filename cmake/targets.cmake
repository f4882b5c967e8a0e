# The libraries and programs, written once for every build: the Linux one
# (CMakeLists.txt), the Windows cross build (cmake/windows-build.cmake) and
# the page (cmake/web-build.cmake). The platform chooses the parts that
# differ: the backend (platform/sdl/, platform/win32/ or platform/web/), the
# POSIX files or their Windows counterparts, and the PNG and GIF writers:
# libpng and giflib on Linux; on Windows, where Debian ships neither, stb's
# header-only PNG encoder and our own GIF coder; none in the page.
#
# The caller hands over KESTREL_RESOURCES_CPP, the embedded resources (made
# by the Linux build), and KESTREL_GEN_DIR, where generated sources go; on
# Windows and for the page also KESTREL_TOMLPP_DIR, the folder that holds
# toml++/toml.h; on Windows KESTREL_STB_DIR, the one that holds
# stb_image_write.h (without it the trace and route tools are left out).
#
# The dependency rule: app -> gfx -> player <- platform. Each library links
# only what its arrows allow, and the include rule test
# (tools/include-graph.sh) fails on an #include that points the wrong way.
find_package(Threads REQUIRED)
if(WIN32)
  # No libpng or giflib: stb's header-only PNG encoder (KESTREL_STB_DIR, the
  # folder of stb_image_write.h) and our own GIF coder.
  if(KESTREL_STB_DIR AND EXISTS ${KESTREL_STB_DIR}/stb_image_write.h)
    set(KESTREL_PICTURE_FILES ON)
  else()
    set(KESTREL_PICTURE_FILES OFF)
  endif()
elseif(EMSCRIPTEN)
  # The page: no PNG or GIF files, no tuning files.
  set(KESTREL_PICTURE_FILES OFF)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_mixer)
  # libmpg123 is SDL_mixer's MP3 decoder; the audio backend drives it itself,
  # with its printing off, and hands the mixer the decoded music.
  pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
  # Xlib, for the few questions SDL does not answer (is there a window
  # manager?) and for our own message when the X server goes away.
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
  find_package(PNG REQUIRED)
  find_package(GIF REQUIRED)
  find_package(tomlplusplus REQUIRED)
  set(KESTREL_PICTURE_FILES ON)
endif()

# game/res/: the embedded bitmaps and sounds.
add_library(kestrel_resources STATIC ${KESTREL_RESOURCES_CPP})
target_include_directories(kestrel_resources PUBLIC ${CMAKE_SOURCE_DIR})

# ---------------------------------------------------------------------------
# game/: none of it sees the platform.
# ---------------------------------------------------------------------------
# game/player/: the rules. Only the standard library.
file(GLOB KESTREL_PLAYER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/player/*.cpp)
add_library(kestrel_player STATIC ${KESTREL_PLAYER_SOURCES})
target_include_directories(kestrel_player PUBLIC ${CMAKE_SOURCE_DIR})

# game/gfx/: composes frames from the record.
file(GLOB KESTREL_GFX_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/gfx/*.cpp)
add_library(kestrel_gfx STATIC ${KESTREL_GFX_SOURCES})
target_link_libraries(kestrel_gfx PUBLIC kestrel_player kestrel_resources)

# game/frame/: the step between the draws.
file(GLOB KESTREL_FRAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/frame/*.cpp)
add_library(kestrel_frame STATIC ${KESTREL_FRAME_SOURCES})
target_link_libraries(kestrel_frame PUBLIC kestrel_gfx)

# ---------------------------------------------------------------------------
# The platform contract (platform/platform.h): the frame loop, the pacer and
# the rest written once over it go into every backend, with the stop
# requests and the program's folder of the system at hand.
# ---------------------------------------------------------------------------
file(GLOB KESTREL_PLATFORM_COMMON_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/platform/common/*.cpp)
if(WIN32)
  set(KESTREL_PLATFORM_SYSTEM_NAMES program_folder stop_requests text)
  list(TRANSFORM KESTREL_PLATFORM_SYSTEM_NAMES REPLACE "(.+)"
    "${CMAKE_SOURCE_DIR}/platform/win32/\\1.cpp" OUTPUT_VARIABLE KESTREL_PLATFORM_SYSTEM_SOURCES)
elseif(EMSCRIPTEN)
  # A page has neither stop signals nor a program folder (platform/web/
  # answers both), and its frame loop is the browser's animation frames.
  set(KESTREL_PLATFORM_SYSTEM_SOURCES "")
  list(REMOVE_ITEM KESTREL_PLATFORM_COMMON_SOURCES ${CMAKE_SOURCE_DIR}/platform/common/frame_loop.cpp)
else()
  file(GLOB KESTREL_PLATFORM_SYSTEM_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/platform/posix/*.cpp)
endif()
add_library(kestrel_platform_common OBJECT ${KESTREL_PLATFORM_COMMON_SOURCES}
  ${KESTREL_PLATFORM_SYSTEM_SOURCES})
target_include_directories(kestrel_platform_common PUBLIC ${CMAKE_SOURCE_DIR})

add_library(kestrel_platform_null STATIC platform/null/null_backend.cpp
  $<TARGET_OBJECTS:kestrel_platform_common>)
if(EMSCRIPTEN)
  # The page's frame loop is its own; the null backend's tests run this one.
  target_sources(kestrel_platform_null PRIVATE platform/common/frame_loop.cpp)
endif()
target_include_directories(kestrel_platform_null PUBLIC ${CMAKE_SOURCE_DIR})

# The backend the game and the lab run on.
if(WIN32)
  # Every file of platform/win32/ but those in the common part.
  file(GLOB KESTREL_BACKEND_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/win32/*.cpp)
  list(REMOVE_ITEM KESTREL_BACKEND_SOURCES ${KESTREL_PLATFORM_SYSTEM_SOURCES})
  set(KESTREL_BACKEND kestrel_platform_win32)
  add_library(${KESTREL_BACKEND} STATIC ${KESTREL_BACKEND_SOURCES}
    $<TARGET_OBJECTS:kestrel_platform_common>)
  # Direct3D 9 and XInput are loaded at run time, so that the game starts
  # (through GDI, without pads) where they are missing.
  target_link_libraries(${KESTREL_BACKEND} PUBLIC user32 gdi32 winmm msacm32)
elseif(EMSCRIPTEN)
  # platform/web/, over html5.h, the 2D canvas and Web Audio.
  file(GLOB KESTREL_BACKEND_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/*.cpp)
  set(KESTREL_BACKEND kestrel_platform_web)
  add_library(${KESTREL_BACKEND} STATIC ${KESTREL_BACKEND_SOURCES}
    $<TARGET_OBJECTS:kestrel_platform_common>)
else()
  # platform/sdl/, over SDL2 and SDL2_mixer.
  file(GLOB KESTREL_BACKEND_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/sdl/*.cpp)
  set(KESTREL_BACKEND kestrel_platform_sdl)
  add_library(${KESTREL_BACKEND} STATIC ${KESTREL_BACKEND_SOURCES}
    $<TARGET_OBJECTS:kestrel_platform_common>)
  target_link_libraries(${KESTREL_BACKEND} PUBLIC PkgConfig::SDL2 PkgConfig::MPG123 PkgConfig::X11)
endif()
target_include_directories(${KESTREL_BACKEND} PUBLIC ${CMAKE_SOURCE_DIR})

# sound/: the landing sound and the music, over the contract's audio; the
# program links the backend.
add_library(kestrel_sound STATIC sound/sound.cpp)
target_link_libraries(kestrel_sound PUBLIC kestrel_resources Threads::Threads)

# ---------------------------------------------------------------------------
# lib/: what the programs and the tests share.
# ---------------------------------------------------------------------------
# lib/files/: the files the tools write (the safe output file, PNG, GIF) and
# the one way they quote the user's text, and the one way they write a
# float.
if(WIN32)
  set(KESTREL_OUTPUT_FILE lib/files/output_file_win32.cpp)
else()
  set(KESTREL_OUTPUT_FILE lib/files/output_file.cpp)
endif()
add_library(kestrel_outputs STATIC ${KESTREL_OUTPUT_FILE} lib/files/path_suffix.cpp lib/files/printable.cpp
  lib/files/float_text.cpp)
target_include_directories(kestrel_outputs PUBLIC ${CMAKE_SOURCE_DIR})
if(KESTREL_PICTURE_FILES AND WIN32)
  # Only stb_image_write.h on the include path (a link in the build folder),
  # not the Linux headers beside it.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/stb)
  file(CREATE_LINK ${KESTREL_STB_DIR}/stb_image_write.h ${CMAKE_BINARY_DIR}/stb/stb_image_write.h
    SYMBOLIC)
  target_sources(kestrel_outputs PRIVATE lib/files/png_writer_stb.cpp lib/files/gif_writer.cpp
    lib/files/gif_encoder_lzw.cpp)
  target_include_directories(kestrel_outputs SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/stb)
elseif(KESTREL_PICTURE_FILES)
  target_sources(kestrel_outputs PRIVATE lib/files/png_writer.cpp lib/files/gif_writer.cpp
    lib/files/gif_encoder_giflib.cpp)
  target_link_libraries(kestrel_outputs PUBLIC PNG::PNG GIF::GIF)
endif()

# lib/keys/: a frame's keys as bits and the reader that plays them, the key
# script's parser and its writer.
file(GLOB KESTREL_KEY_SCRIPT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/lib/keys/*.cpp)
add_library(kestrel_key_script STATIC ${KESTREL_KEY_SCRIPT_SOURCES})
target_link_libraries(kestrel_key_script PUBLIC kestrel_player kestrel_outputs)

# lib/sim/ and lib/pictures/, which use each other: the reach of a jump, the
# route search and the drawing of paths, for the trace tool, the route tool
# and the lab. Simulates on copies of the record; draws into any ARGB buffer.
add_library(kestrel_analysis STATIC lib/sim/reach.cpp lib/sim/route_search.cpp
  lib/sim/route_plan.cpp lib/sim/why_unreachable.cpp lib/sim/route_tricks.cpp
  lib/sim/route_graph.cpp lib/sim/route_leniency.cpp lib/sim/route_waypoints.cpp
  lib/sim/route_playable.cpp lib/sim/jump_measure.cpp
  lib/pictures/path_marks.cpp lib/pictures/route_marks.cpp
  lib/pictures/font_3x5.cpp)
target_link_libraries(kestrel_analysis PUBLIC kestrel_player kestrel_key_script Threads::Threads)

# Two runs side by side (the moments, the first divergence and the rule that
# decided it), the graphs of the motion, and what two tunings change in the
# fewest frames to stand on each tile.
add_library(kestrel_run_compare STATIC lib/sim/run_compare.cpp lib/pictures/motion_plot.cpp
  lib/sim/tuning_goal.cpp
  lib/sim/standing_change.cpp lib/pictures/standing_marks.cpp lib/pictures/sensitivity_chart.cpp)
target_link_libraries(kestrel_run_compare PUBLIC kestrel_analysis)

# lib/tuning/: tuning files (TOML through toml++), the loader with its
# checks, the writer of the commented defaults, the list of what two
# tunings change.
file(GLOB KESTREL_TUNING_FILE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/lib/tuning/*.cpp)
add_library(kestrel_tuning_file STATIC ${KESTREL_TUNING_FILE_SOURCES})
target_link_libraries(kestrel_tuning_file PUBLIC kestrel_player)
if(WIN32 OR EMSCRIPTEN)
  # Header-only: Debian's toml++ is a compiled Linux library, but its headers
  # carry the whole parser. Only the toml++ folder is put on the include
  # path (a link to it in the build folder), not the Linux system headers
  # beside it.
  if(NOT KESTREL_TOMLPP_DIR OR NOT EXISTS ${KESTREL_TOMLPP_DIR}/toml++/toml.h)
    message(FATAL_ERROR "KESTREL_TOMLPP_DIR: the folder that holds toml++/toml.h")
  endif()
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/tomlplusplus)
  file(CREATE_LINK ${KESTREL_TOMLPP_DIR}/toml++ ${CMAKE_BINARY_DIR}/tomlplusplus/toml++ SYMBOLIC)
  target_include_directories(kestrel_tuning_file SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/tomlplusplus)
  target_compile_definitions(kestrel_tuning_file PRIVATE TOML_HEADER_ONLY=1)
else()
  target_link_libraries(kestrel_tuning_file PRIVATE tomlplusplus::tomlplusplus)
endif()

# lib/cli/: the programs' option table, its parser and the usage built from
# it.
file(GLOB KESTREL_CLI_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/lib/cli/*.cpp)
add_library(kestrel_cli STATIC ${KESTREL_CLI_SOURCES})
target_include_directories(kestrel_cli PUBLIC ${CMAKE_SOURCE_DIR})

# ---------------------------------------------------------------------------
# programs/
# ---------------------------------------------------------------------------
# programs/kestrel/: the game's start-up and frame callback, and the game.
add_library(kestrel_app STATIC programs/kestrel/startup.cpp)
target_link_libraries(kestrel_app PUBLIC kestrel_frame)

# On Windows a console program: Ctrl-C and the console's close reach it as
# on Linux; started from Explorer it lets go of its console at once.
# In a page the game takes a take from its link and has no command line.
if(EMSCRIPTEN)
  add_executable(kestrel programs/kestrel/web_main.cpp)
  target_link_libraries(kestrel PRIVATE kestrel_app kestrel_sound ${KESTREL_BACKEND}
    kestrel_key_script)
else()
  add_executable(kestrel programs/kestrel/main.cpp)
  target_link_libraries(kestrel PRIVATE kestrel_app kestrel_sound ${KESTREL_BACKEND} kestrel_cli
    kestrel_outputs)
endif()

# Presents frames through the same start-up and loop as the game and
# reports the frame rate; run by the real-window tests.
add_executable(kestrel-frame-rate tests/e2e/frame_rate.cpp)
target_link_libraries(kestrel-frame-rate PRIVATE kestrel_app ${KESTREL_BACKEND})

# The golden scripts, compiled into the lab so that a change of tuning can
# say at which frame each golden trace would differ. Read when CMake runs,
# and again whenever one of them changes.
file(GLOB KESTREL_GOLDEN_KEYS ${CMAKE_SOURCE_DIR}/tests/golden/*.keys)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KESTREL_GOLDEN_KEYS})
set(KESTREL_GOLDEN_ROWS "")
foreach(keys ${KESTREL_GOLDEN_KEYS})
  get_filename_component(name ${keys} NAME_WE)
  file(READ ${keys} text)
  string(APPEND KESTREL_GOLDEN_ROWS "    {\"${name}\", R\"KEYS(${text})KEYS\"},\n")
endforeach()
file(CONFIGURE OUTPUT ${KESTREL_GEN_DIR}/golden_scripts.cpp CONTENT
"// Generated by cmake/targets.cmake from tests/golden/*.keys.
#include \"programs/lab/golden_scripts.h\"

const GoldenScript GOLDEN_SCRIPTS[] = {
@KESTREL_GOLDEN_ROWS@};
const size_t GOLDEN_SCRIPT_COUNT = sizeof(GOLDEN_SCRIPTS) / sizeof(GOLDEN_SCRIPTS[0]);
" @ONLY)

# programs/lab/: the movement lab's core over the platform contract (tested
# on the null backend; it links no backend, the program and the tests choose
# one), and the lab.
file(GLOB KESTREL_LAB_CORE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/programs/lab/*.cpp)
list(FILTER KESTREL_LAB_CORE_SOURCES EXCLUDE REGEX "/(lab|lab_web|picture)_main\\.cpp$")
add_library(kestrel_lab_core STATIC ${KESTREL_LAB_CORE_SOURCES}
  ${KESTREL_GEN_DIR}/golden_scripts.cpp)
target_link_libraries(kestrel_lab_core PUBLIC kestrel_frame kestrel_analysis kestrel_key_script
  kestrel_tuning_file kestrel_run_compare kestrel_cli)
target_include_directories(kestrel_lab_core PUBLIC ${CMAKE_SOURCE_DIR})

# In a page the lab takes its take from the link and keeps its takes in the
# browser's storage.
if(EMSCRIPTEN)
  add_executable(kestrel-lab programs/lab/lab_web_main.cpp)
else()
  add_executable(kestrel-lab programs/lab/lab_main.cpp)
endif()
target_link_libraries(kestrel-lab PRIVATE kestrel_lab_core kestrel_sound ${KESTREL_BACKEND})
if(KESTREL_PICTURE_FILES)
  # The commands' shots are PNGs.
  target_compile_definitions(kestrel-lab PRIVATE KESTREL_LAB_SHOTS)
endif()

# The programs that write PNGs and GIFs, on the null backend's core.
if(KESTREL_PICTURE_FILES)
  # programs/trace/: the trace tool, a thin main over the libraries, split by
  # job. The stage picture is its and the route tool's.
  file(GLOB KESTREL_TRACE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/programs/trace/*.cpp)
  add_executable(kestrel-trace ${KESTREL_TRACE_SOURCES} lib/pictures/stage_picture.cpp)
  # programs/route/: the route search's program.
  file(GLOB KESTREL_ROUTE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/programs/route/*.cpp)
  add_executable(kestrel-route ${KESTREL_ROUTE_SOURCES} lib/pictures/stage_picture.cpp)
  foreach(tool kestrel-trace kestrel-route)
    target_link_libraries(${tool} PRIVATE kestrel_frame kestrel_platform_null kestrel_outputs
      kestrel_analysis kestrel_key_script kestrel_tuning_file kestrel_run_compare kestrel_cli)
  endforeach()

  # The lab's canvas as a PNG (the pictures of docs/lab.md).
  add_executable(kestrel-lab-picture programs/lab/picture_main.cpp)
  target_link_libraries(kestrel-lab-picture PRIVATE kestrel_lab_core kestrel_outputs
    kestrel_platform_null)
endif()
