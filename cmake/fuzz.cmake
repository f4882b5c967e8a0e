# Robustness: fuzz targets for the bitmap loader, the key script parser, the
# tuning loader and the lab's recovery reader, the replay of their stored
# corpora as a plain test, and the sound heard through a real sound server.

# The project's targets used here; a rename changes these lines only. The
# bitmap loader lives in game/gfx/, the key script parser's key codes in game/player/.
set(KESTREL_FUZZ_CORE kestrel_gfx kestrel_player)
set(KESTREL_FUZZ_GAME kestrel)

# The checks both the fuzz targets and the replay run.
set(KESTREL_FUZZ_CHECK_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/fuzz/bitmap_check.cpp
  ${CMAKE_SOURCE_DIR}/tests/fuzz/script_check.cpp
  ${CMAKE_SOURCE_DIR}/lib/keys/key_script.cpp ${CMAKE_SOURCE_DIR}/lib/keys/frame_keys.cpp
  ${CMAKE_SOURCE_DIR}/lib/files/printable.cpp)

# The tuning loader's and the recovery reader's checks, with what they run:
# the loader and the rules, the lab on the null backend.
set(KESTREL_FUZZ_LAB_CHECK_SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/tuning_check.cpp
    ${CMAKE_SOURCE_DIR}/tests/fuzz/recovery_check.cpp)
set(KESTREL_FUZZ_LAB_CORE kestrel_tuning_file kestrel_lab_core kestrel_platform_null)

# `make fuzz` configures build-fuzz/ with clang and this option and builds
# only the fuzz targets.
option(KESTREL_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(KESTREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KESTREL_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  set(KESTREL_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  # Coverage guides the fuzzer through the code under test only: the loader,
  # the parser and the rules they use get libFuzzer's instrumentation, the
  # checks only the sanitizers, so the corpus keeps no input for the checks'
  # own branches.
  add_library(kestrel_fuzz_parser STATIC ${CMAKE_SOURCE_DIR}/lib/keys/key_script.cpp
              ${CMAKE_SOURCE_DIR}/lib/keys/frame_keys.cpp ${CMAKE_SOURCE_DIR}/lib/files/printable.cpp)
  target_link_libraries(kestrel_fuzz_parser PUBLIC kestrel_player)
  foreach(core IN LISTS KESTREL_FUZZ_CORE ITEMS kestrel_fuzz_parser)
    target_compile_options(${core} PRIVATE -fsanitize=fuzzer-no-link ${KESTREL_FUZZ_SANITIZERS})
  endforeach()
  set(KESTREL_FUZZ_CHECKS ${KESTREL_FUZZ_CHECK_SOURCES})
  list(FILTER KESTREL_FUZZ_CHECKS EXCLUDE REGEX "/(key_script|frame_keys|printable)\\.cpp$")
  foreach(kind IN ITEMS bitmap script)
    add_executable(kestrel-fuzz-${kind} ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_${kind}.cpp
                   ${KESTREL_FUZZ_CHECKS})
    target_compile_options(kestrel-fuzz-${kind} PRIVATE ${KESTREL_FUZZ_SANITIZERS})
    target_link_options(kestrel-fuzz-${kind} PRIVATE -fsanitize=fuzzer ${KESTREL_FUZZ_SANITIZERS})
    target_link_libraries(kestrel-fuzz-${kind} PRIVATE kestrel_fuzz_parser ${KESTREL_FUZZ_CORE})
  endforeach()
  # The tuning loader built again here, instrumented (its own library comes
  # later, in cmake/tuning.cmake); the lab's core for its recovery reader.
  find_package(tomlplusplus REQUIRED)
  add_library(kestrel_fuzz_tuning STATIC ${CMAKE_SOURCE_DIR}/lib/tuning/tuning_file.cpp)
  target_link_libraries(kestrel_fuzz_tuning PUBLIC kestrel_player PRIVATE tomlplusplus::tomlplusplus)
  foreach(core IN ITEMS kestrel_fuzz_tuning kestrel_lab_core)
    target_compile_options(${core} PRIVATE -fsanitize=fuzzer-no-link ${KESTREL_FUZZ_SANITIZERS})
  endforeach()
  foreach(kind IN ITEMS tuning recovery)
    add_executable(kestrel-fuzz-${kind} ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_${kind}.cpp
                   ${CMAKE_SOURCE_DIR}/tests/fuzz/${kind}_check.cpp)
    target_compile_options(kestrel-fuzz-${kind} PRIVATE ${KESTREL_FUZZ_SANITIZERS})
    target_link_options(kestrel-fuzz-${kind} PRIVATE -fsanitize=fuzzer ${KESTREL_FUZZ_SANITIZERS})
  endforeach()
  target_link_libraries(kestrel-fuzz-tuning PRIVATE kestrel_fuzz_tuning kestrel_fuzz_parser
                        ${KESTREL_FUZZ_CORE})
  target_link_libraries(kestrel-fuzz-recovery PRIVATE kestrel_lab_core kestrel_platform_null)
endif()

# The stored corpora, and the game's own bitmaps, through the same checks.
add_executable(kestrel-fuzz-replay ${CMAKE_SOURCE_DIR}/tests/fuzz/replay.cpp
               ${KESTREL_FUZZ_CHECK_SOURCES} ${KESTREL_FUZZ_LAB_CHECK_SOURCES})
target_link_libraries(kestrel-fuzz-replay PRIVATE ${KESTREL_FUZZ_CORE} ${KESTREL_FUZZ_LAB_CORE})
set(KESTREL_FUZZ_BITMAPS ${KESTREL_RESOURCE_FILES})
list(FILTER KESTREL_FUZZ_BITMAPS INCLUDE REGEX "\\.dib$")
add_test(NAME fuzz.replay_bitmap
  COMMAND kestrel-fuzz-replay bitmap ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/bitmap
          ${KESTREL_FUZZ_BITMAPS})
add_test(NAME fuzz.replay_script
  COMMAND kestrel-fuzz-replay script ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/script)
foreach(kind IN ITEMS tuning recovery)
  add_test(NAME fuzz.replay_${kind}
    COMMAND kestrel-fuzz-replay ${kind} ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${kind})
endforeach()

# The soak: random keys through the game's frame sequence, every frame held
# to the rules' bounds. `make soak` runs it far longer under the sanitizers.
add_executable(kestrel-soak ${CMAKE_SOURCE_DIR}/tests/soak/soak.cpp)
target_link_libraries(kestrel-soak PRIVATE kestrel_frame kestrel_key_script)
add_test(NAME soak.random_keys COMMAND kestrel-soak 100000)
set_tests_properties(soak.random_keys PROPERTIES TIMEOUT 600)

# The game heard through a real sound server (PulseAudio with a null sink),
# the sound checked against the frames on the X server.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
add_executable(kestrel-sound-probe ${CMAKE_SOURCE_DIR}/tests/e2e/sound_probe.cpp
               ${CMAKE_SOURCE_DIR}/tests/e2e/x_screen.cpp)
target_link_libraries(kestrel-sound-probe PRIVATE kestrel_frame kestrel_key_script PkgConfig::X11
                      PkgConfig::MPG123
                      Threads::Threads)
add_test(NAME e2e.pulse_audio
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/pulse.sh $<TARGET_FILE:${KESTREL_FUZZ_GAME}>
          $<TARGET_FILE:kestrel-sound-probe> ${CMAKE_BINARY_DIR}/e2e-pulse)
set_tests_properties(e2e.pulse_audio PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
