# libmpg123's gapless decoding of bgm.mp3, raw 16-bit PCM: what the Windows
# backend's decoding and the page's Web Audio must give. Included by
# cmake/web.cmake and cmake/windows.cmake, made once.
include_guard(GLOBAL)
add_executable(kestrel-mp3-reference tests/windows/mp3_reference.cpp)
target_link_libraries(kestrel-mp3-reference PRIVATE PkgConfig::MPG123)
set(KESTREL_MP3_REFERENCE ${CMAKE_BINARY_DIR}/bgm-reference.s16)
add_custom_command(
  OUTPUT ${KESTREL_MP3_REFERENCE}
  COMMAND kestrel-mp3-reference ${CMAKE_SOURCE_DIR}/game/res/bgm.mp3 ${KESTREL_MP3_REFERENCE}
  DEPENDS kestrel-mp3-reference ${CMAKE_SOURCE_DIR}/game/res/bgm.mp3
  COMMENT "Decoding bgm.mp3 with libmpg123 for the tests of its other decoders")
add_custom_target(kestrel-mp3-reference-pcm ALL DEPENDS ${KESTREL_MP3_REFERENCE})
