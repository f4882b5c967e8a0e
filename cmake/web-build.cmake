# The page, built with emscripten (Debian's, through its CMake toolchain
# file) and configured by cmake/web.cmake from the Linux build, which hands
# over the embedded resources it generated (KESTREL_RESOURCES_CPP) and where
# the page goes (KESTREL_WEB_PAGE_DIR). The game of cmake/targets.cmake on
# the platform/web/ backend, one thread, its frames on the browser's
# animation frames; the page's own files beside it.
if(NOT KESTREL_RESOURCES_CPP OR NOT KESTREL_WEB_PAGE_DIR)
  message(FATAL_ERROR "KESTREL_RESOURCES_CPP and KESTREL_WEB_PAGE_DIR come from the Linux build")
endif()

add_compile_options(-Wall -Wextra -fexceptions)
add_link_options(-fexceptions)

set(KESTREL_GEN_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${KESTREL_GEN_DIR})
include(cmake/targets.cmake)

set_target_properties(kestrel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KESTREL_WEB_PAGE_DIR}
  SUFFIX .js)
# page.js defines Module before kestrel.js loads; the page's functions are
# those web_main.cpp exports.
target_link_options(kestrel PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sEXIT_RUNTIME=0
  "-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_kestrel_frames,_kestrel_take_frames,_kestrel_record,_kestrel_share"
  "-sEXPORTED_RUNTIME_METHODS=UTF8ToString")

set(KESTREL_PAGE_FILES index.html page.js)
set(KESTREL_PAGE_OUTPUTS "")
foreach(file ${KESTREL_PAGE_FILES})
  add_custom_command(
    OUTPUT ${KESTREL_WEB_PAGE_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/platform/web/${file}
            ${KESTREL_WEB_PAGE_DIR}/${file}
    DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/${file})
  list(APPEND KESTREL_PAGE_OUTPUTS ${KESTREL_WEB_PAGE_DIR}/${file})
endforeach()
add_custom_command(
  OUTPUT ${KESTREL_WEB_PAGE_DIR}/bgm.mp3
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/game/res/bgm.mp3
          ${KESTREL_WEB_PAGE_DIR}/bgm.mp3
  DEPENDS ${CMAKE_SOURCE_DIR}/game/res/bgm.mp3)
add_custom_target(kestrel-page ALL DEPENDS kestrel ${KESTREL_PAGE_OUTPUTS}
  ${KESTREL_WEB_PAGE_DIR}/bgm.mp3)
