# The game in real windows on Linux: the real-window tests and their helpers,
# and the floors the game's start-up and presenting are measured against.
# The game, the SDL backend and kestrel-frame-rate: cmake/targets.cmake.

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
            ${CMAKE_BINARY_DIR}/e2e-${way} $<TARGET_FILE:kestrel-refusing-wm> ${way}
            $<TARGET_FILE:kestrel_first_present_probe>)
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
