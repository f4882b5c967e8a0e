# The SDL backend (platform/sdl/ over SDL2 and SDL2_mixer), the sound module,
# the game executable and the real-window tests.

# libmpg123 is SDL_mixer's MP3 decoder; the audio backend drives it itself,
# with its printing off, and hands the mixer the decoded music.
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
# Xlib, for the few questions SDL does not answer (is there a window manager?)
# and for our own message when the X server goes away.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)

add_library(kestrel_platform_sdl STATIC
  platform/sdl/video.cpp platform/sdl/window.cpp platform/sdl/full_screen.cpp
  platform/sdl/screen.cpp platform/sdl/present_way.cpp platform/sdl/picture.cpp
  platform/sdl/sharp_picture.cpp
  platform/sdl/window_surface.cpp platform/sdl/events.cpp
  platform/sdl/key_events.cpp platform/sdl/pointer_events.cpp platform/sdl/keyboard.cpp platform/sdl/gamepad.cpp
  platform/sdl/audio.cpp platform/sdl/clock.cpp platform/sdl/x11.cpp platform/sdl/error.cpp
  $<TARGET_OBJECTS:kestrel_platform_common>)
target_include_directories(kestrel_platform_sdl PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(kestrel_platform_sdl PUBLIC PkgConfig::SDL2 PkgConfig::MPG123 PkgConfig::X11)

# sound/: the landing sound and the music, over the contract's audio; the
# program links the backend.
add_library(kestrel_sound STATIC sound/sound.cpp)
target_link_libraries(kestrel_sound PUBLIC kestrel_resources Threads::Threads)

# The game's start-up and frame callback.
add_library(kestrel_app STATIC programs/kestrel/startup.cpp)
target_link_libraries(kestrel_app PUBLIC kestrel_frame)

add_executable(kestrel programs/kestrel/main.cpp)
target_link_libraries(kestrel PRIVATE kestrel_app kestrel_sound kestrel_platform_sdl kestrel_cli kestrel_outputs)

# Presents frames through the same start-up and loop as the game for ten
# seconds on a real window and reports the frame rate; run by the
# real-window tests.
add_executable(kestrel-frame-rate tests/e2e/frame_rate.cpp)
target_link_libraries(kestrel-frame-rate PRIVATE kestrel_app kestrel_platform_sdl)

# A window manager that announces full screen and never grants it.
add_executable(kestrel-refusing-wm tests/e2e/refusing_wm.c)
target_link_libraries(kestrel-refusing-wm PRIVATE PkgConfig::X11)

# The real-window tests start their own X server; they need nothing else from
# the machine than the packages in tools/debian-packages.txt. Each server
# takes a free display of its own (Xvfb -displayfd), so they run side by
# side; only the tests under Wine wait for each other, as they share a
# prefix (cmake/windows.cmake).
enable_testing()
# Once on each way of showing frames: the window's own pixels, which the game
# chooses by itself on Xvfb, and a renderer (Mesa's OpenGL), asked for.
foreach(way surface renderer)
  add_test(NAME e2e.real_window.${way}
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/run.sh $<TARGET_FILE:kestrel>
            $<TARGET_FILE:kestrel-trace> $<TARGET_FILE:kestrel-frame-rate>
            ${CMAKE_BINARY_DIR}/e2e-${way} $<TARGET_FILE:kestrel-refusing-wm> ${way})
  set_tests_properties(e2e.real_window.${way} PROPERTIES TIMEOUT 600)
endforeach()

# Start-up time against the floor (tools/first-frame.sh): the least SDL2
# program that shows a frame the way the game does, and the hook that times
# the first present of either.
add_executable(kestrel-first-frame-floor tools/first_frame_floor.c)
target_link_libraries(kestrel-first-frame-floor PRIVATE PkgConfig::SDL2)
add_library(kestrel_first_present_probe MODULE tools/first_present_probe.c)
target_link_libraries(kestrel_first_present_probe PRIVATE ${CMAKE_DL_LIBS})

# What presenting costs, against the plainest SDL2 program that shows a
# streaming texture scaled to the screen (tools/present-bench.sh), and the
# hook that times every frame either hands to the display.
add_executable(kestrel-present-floor tools/present_floor.c)
target_link_libraries(kestrel-present-floor PRIVATE PkgConfig::SDL2)
add_library(kestrel_present_probe MODULE tools/present_probe.c)
target_link_libraries(kestrel_present_probe PRIVATE ${CMAKE_DL_LIBS})
