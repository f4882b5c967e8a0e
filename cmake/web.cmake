# The pages: the game and the lab built with emscripten into BUILD/web
# (projects of their own, cmake/web-build.cmake, fed with the resources
# this build generates), and their tests in a real browser (Debian's chromium, driven by Playwright
# from tests/web/) as part of this build's tests. Skipped, with a note,
# where emscripten is missing; the browser tests skip themselves where
# chromium or the npm packages are.
if(KESTREL_SANITIZE OR KESTREL_SANITIZE_THREAD OR KESTREL_FUZZ)
  return()
endif()
find_file(KESTREL_EMSCRIPTEN_TOOLCHAIN Emscripten.cmake
  PATHS /usr/share/emscripten/cmake/Modules/Platform NO_DEFAULT_PATH)
find_program(KESTREL_NODE node)
if(NOT KESTREL_EMSCRIPTEN_TOOLCHAIN OR NOT KESTREL_NODE)
  message(STATUS "No emscripten or node: the page is left out")
  return()
endif()

set(KESTREL_WEB_PAGE_DIR ${CMAKE_BINARY_DIR}/web)
include(cmake/mp3-reference.cmake)
# Debian's emscripten finds its node modules (acorn, for the optimised
# link) only through NODE_PATH.
set(KESTREL_EMSCRIPTEN_ENV ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
find_path(KESTREL_TOMLPP_DIR toml++/toml.h REQUIRED)
include(ExternalProject)
# The game and the lab: one emscripten project each, as the lab's threads
# need every object built for shared memory and the game is better off
# without (a page with threads must be served cross-origin isolated).
foreach(program game lab)
  ExternalProject_Add(kestrel-web-${program}
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/web-build-${program}
    CMAKE_COMMAND ${KESTREL_EMSCRIPTEN_ENV} ${CMAKE_COMMAND}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${KESTREL_EMSCRIPTEN_TOOLCHAIN}
               -DCMAKE_BUILD_TYPE=Release
               -DKESTREL_WEB_PROGRAM=${program}
               -DKESTREL_RESOURCES_CPP=${KESTREL_RESOURCES_CPP}
               -DKESTREL_WEB_PAGE_DIR=${KESTREL_WEB_PAGE_DIR}
               -DKESTREL_TOMLPP_DIR=${KESTREL_TOMLPP_DIR}
    # Make's job server does not reach a build started this way: the two
    # build side by side, a few jobs each.
    BUILD_COMMAND ${KESTREL_EMSCRIPTEN_ENV} ${CMAKE_COMMAND} --build <BINARY_DIR> --target kestrel-page
                  --parallel 3
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    DEPENDS kestrel_resources)
endforeach()
add_custom_target(kestrel-web DEPENDS kestrel-web-game kestrel-web-lab)

# The core's tests under node, built by the lab's project, are this
# build's tests too, once they exist.
file(WRITE ${CMAKE_BINARY_DIR}/web-tests.cmake
  "if(EXISTS \"${CMAKE_BINARY_DIR}/web-build-lab/CTestTestfile.cmake\")\n"
  "  include(\"${CMAKE_BINARY_DIR}/web-build-lab/CTestTestfile.cmake\")\n"
  "endif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/web-tests.cmake)

# The pages in headless chromium (tests/web/*.test.mjs, on node's test
# runner): the game against the trace tool's frames and records, the lab.
add_test(NAME web.page
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/web/run.sh)
set_tests_properties(web.page PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77
  ENVIRONMENT "KESTREL_WEB_PAGE=${KESTREL_WEB_PAGE_DIR};KESTREL_TRACE=$<TARGET_FILE:kestrel-trace>;KESTREL_SOURCE_DIR=${CMAKE_SOURCE_DIR};KESTREL_WEB_OUT=${CMAKE_BINARY_DIR}/web-test;KESTREL_MP3_REFERENCE=${KESTREL_MP3_REFERENCE};KESTREL_LANDING_WAVE=${KESTREL_GEN_DIR}/WAVE_1.wav")
