# Sound: the landing sound generated at build time and embedded as
# WAVE "#1" and the committed music file copied next to the game.
#
# game/res/bgm.mp3 is generated too, but not by the build (that would need lame):
# after changing the score in tools/bgmgen.cpp, run
#   tools/make-bgm.sh BUILD_DIR
# which builds kestrel-bgmgen, synthesises the WAVE and encodes it with lame.

add_executable(kestrel-wavgen tools/wavgen.cpp)
target_include_directories(kestrel-wavgen PRIVATE ${CMAKE_SOURCE_DIR})
add_custom_command(
  OUTPUT ${KESTREL_GEN_DIR}/WAVE_1.wav
  COMMAND kestrel-wavgen ${KESTREL_GEN_DIR}/WAVE_1.wav
  DEPENDS kestrel-wavgen
  COMMENT "Generating the landing sound")
list(APPEND KESTREL_RESOURCES "WAVE:#1=${KESTREL_GEN_DIR}/WAVE_1.wav")
list(APPEND KESTREL_RESOURCE_FILES ${KESTREL_GEN_DIR}/WAVE_1.wav)

# The game opens bgm.mp3 in its working folder; `cd build && ./kestrel` finds it.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/bgm.mp3
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/game/res/bgm.mp3
          ${CMAKE_BINARY_DIR}/bgm.mp3
  DEPENDS ${CMAKE_SOURCE_DIR}/game/res/bgm.mp3
  COMMENT "Copying bgm.mp3")
add_custom_target(kestrel-bgm ALL DEPENDS ${CMAKE_BINARY_DIR}/bgm.mp3)

# Built so that it keeps compiling; run only by tools/make-bgm.sh.
add_executable(kestrel-bgmgen tools/bgmgen.cpp)
target_include_directories(kestrel-bgmgen PRIVATE ${CMAKE_SOURCE_DIR})
