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
