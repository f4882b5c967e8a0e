# The pages, built with emscripten (Debian's, through its CMake toolchain
# file) and configured by cmake/web.cmake from the Linux build, which hands
# over the embedded resources it generated (KESTREL_RESOURCES_CPP) and where
# the pages go (KESTREL_WEB_PAGE_DIR). KESTREL_WEB_PROGRAM chooses one:
# "game", the game of cmake/targets.cmake on the platform/web/ backend, one
# thread, which any static host serves; or "lab", the lab, whose route
# search runs on worker threads over shared memory (the page must be served
# cross-origin isolated). Their frames are the browser's animation frames.
if(NOT KESTREL_RESOURCES_CPP OR NOT KESTREL_WEB_PAGE_DIR)
  message(FATAL_ERROR "KESTREL_RESOURCES_CPP and KESTREL_WEB_PAGE_DIR come from the Linux build")
endif()

add_compile_options(-Wall -Wextra -fexceptions)
add_link_options(-fexceptions)
if(KESTREL_WEB_PROGRAM STREQUAL "lab")
  # Every object of a threaded program must be compiled for shared memory.
  add_compile_options(-pthread)
  add_link_options(-pthread)
elseif(NOT KESTREL_WEB_PROGRAM STREQUAL "game")
  message(FATAL_ERROR "KESTREL_WEB_PROGRAM: game or lab")
endif()

set(KESTREL_GEN_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${KESTREL_GEN_DIR})
include(cmake/targets.cmake)

set(KESTREL_PAGE_LINK_OPTIONS -sENVIRONMENT=web,worker -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=0
  "-sEXPORTED_RUNTIME_METHODS=UTF8ToString")
if(KESTREL_WEB_PROGRAM STREQUAL "game")
  set(KESTREL_PAGE_TARGET kestrel)
  set(KESTREL_PAGE_FILES index.html page.js)
  # page.js defines Module before kestrel.js loads; the page's functions
  # are those web_main.cpp exports.
  target_link_options(kestrel PRIVATE ${KESTREL_PAGE_LINK_OPTIONS}
    "-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_kestrel_frames,_kestrel_take_frames,_kestrel_record,_kestrel_share")
else()
  set(KESTREL_PAGE_TARGET kestrel-lab)
  set(KESTREL_PAGE_FILES lab.html)
  # The route search's threads (one per processor, and the search's own)
  # are started with the page, so that a search needs no new worker; the
  # browser's storage through IDBFS.
  target_link_options(kestrel-lab PRIVATE ${KESTREL_PAGE_LINK_OPTIONS} -lidbfs.js
    -sFORCE_FILESYSTEM=1 "-sPTHREAD_POOL_SIZE=navigator.hardwareConcurrency+2"
    "-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_kestrel_share,_kestrel_lab_open,_kestrel_lab_frame,_kestrel_lab_message")
endif()
set_target_properties(${KESTREL_PAGE_TARGET} PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${KESTREL_WEB_PAGE_DIR} SUFFIX .js)

set(KESTREL_PAGE_OUTPUTS "")
foreach(file ${KESTREL_PAGE_FILES})
  add_custom_command(
    OUTPUT ${KESTREL_WEB_PAGE_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/platform/web/${file}
            ${KESTREL_WEB_PAGE_DIR}/${file}
    DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/${file})
  list(APPEND KESTREL_PAGE_OUTPUTS ${KESTREL_WEB_PAGE_DIR}/${file})
endforeach()
# The music once, with the game's page (the lab's page shares it).
if(KESTREL_WEB_PROGRAM STREQUAL "game")
  add_custom_command(
    OUTPUT ${KESTREL_WEB_PAGE_DIR}/bgm.mp3
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/game/res/bgm.mp3
            ${KESTREL_WEB_PAGE_DIR}/bgm.mp3
    DEPENDS ${CMAKE_SOURCE_DIR}/game/res/bgm.mp3)
  list(APPEND KESTREL_PAGE_OUTPUTS ${KESTREL_WEB_PAGE_DIR}/bgm.mp3)
endif()
add_custom_target(kestrel-page ALL DEPENDS ${KESTREL_PAGE_TARGET} ${KESTREL_PAGE_OUTPUTS})

# The core's tests under node, in the threaded build (the route search's
# tests start threads): as on Windows, without the trace tool's own tests,
# those of the POSIX output file, the tuning tests (which run the tools as
# processes), the stop signals' and the float text's (checked against the
# floating-point std::to_chars, which emscripten's library lacks). main runs on a thread of its own, so
# that the threads it starts can come up while it waits for them; the files
# are the machine's own (NODERAWFS).
if(KESTREL_WEB_PROGRAM STREQUAL "lab")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  file(GLOB KESTREL_CORE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/core/*_test.cpp)
  list(FILTER KESTREL_CORE_TEST_SOURCES EXCLUDE REGEX
    "/(trace|output_file|route_tool|tuning|route_tuning|stop_signals|float_text)_test\\.cpp$")
  add_executable(kestrel-tests ${KESTREL_CORE_TEST_SOURCES})
  target_link_libraries(kestrel-tests PRIVATE kestrel_frame kestrel_platform_null
    kestrel_analysis kestrel_key_script kestrel_tuning_file kestrel_run_compare kestrel_cli
    gtest_main gtest)
  target_compile_definitions(kestrel-tests PRIVATE
    KESTREL_BUILD_DIR="${CMAKE_BINARY_DIR}" KESTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_options(kestrel-tests PRIVATE -sENVIRONMENT=node,worker -sNODERAWFS=1
    -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sPROXY_TO_PTHREAD=1 -sWASM_ASYNC_COMPILATION=0)
  # A few tests of them all, a node each: a node and the wasm's compile for
  # each of some 300 tests cost more than the tests themselves (290 s of the
  # processors against some 30), and GoogleTest's output names any that
  # fail. The groups are of about the same length, the rest last.
  enable_testing()
  set(KESTREL_WEB_TEST_GROUPS
    "frames=Seeds/ScriptedFrames.*"
    "routes=PlayableStage.*:WholeSearch.*:Starts/*:RouteRecord.*:RouteMap.*"
    "runs=SpooledScript.*:Seeds/RandomDraws.*:RouteSearch.*:MovementProbe.*")
  set(KESTREL_WEB_TESTS_GROUPED "")
  foreach(group IN LISTS KESTREL_WEB_TEST_GROUPS)
    string(REPLACE "=" ";" group "${group}")
    list(GET group 0 name)
    list(GET group 1 filter)
    add_test(NAME web.core_tests.${name} COMMAND kestrel-tests --gtest_brief=1
      --gtest_filter=${filter})
    set_tests_properties(web.core_tests.${name} PROPERTIES TIMEOUT 600 COST 1000)
    string(APPEND KESTREL_WEB_TESTS_GROUPED ":${filter}")
  endforeach()
  add_test(NAME web.core_tests.rest COMMAND kestrel-tests --gtest_brief=1
    --gtest_filter=*-${KESTREL_WEB_TESTS_GROUPED})
  set_tests_properties(web.core_tests.rest PROPERTIES TIMEOUT 600 COST 1000)
  add_dependencies(kestrel-page kestrel-tests)
endif()
