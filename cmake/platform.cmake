# The platform layer over SDL2, the game executable and the real-window tests.
add_library(kestrel_platform STATIC
  platform/window.cpp platform/screen.cpp platform/keyboard.cpp platform/frame_pacer.cpp
  platform/frame_loop.cpp
  gfx/display_device.cpp)
target_link_libraries(kestrel_platform PUBLIC PkgConfig::SDL2 kestrel_sound kestrel_core)

add_executable(kestrel app/main.cpp)
target_link_libraries(kestrel PRIVATE kestrel_platform)

# Presents frames through the same loop as the game for ten seconds on a real
# window and reports the frame rate; run by the real-window tests.
add_executable(kestrel-frame-rate tests/e2e/frame_rate.cpp)
target_link_libraries(kestrel-frame-rate PRIVATE kestrel_platform)

# The real-window tests start their own X server; they need nothing else from
# the machine than the packages in tools/debian-packages.txt.
enable_testing()
add_test(NAME e2e.real_window
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/run.sh $<TARGET_FILE:kestrel>
          $<TARGET_FILE:kestrel-trace> $<TARGET_FILE:kestrel-frame-rate>
          ${CMAKE_BINARY_DIR}/e2e)
set_tests_properties(e2e.real_window PROPERTIES TIMEOUT 240)
