# The movement lab: the lab's core over the platform contract (tested on the
# null backend), the kestrel-lab program on the SDL backend, and its tests.

# Links no backend: the program and the tests choose one.
add_library(kestrel_lab_core STATIC programs/lab/timeline.cpp programs/lab/lab.cpp programs/lab/lab_draw.cpp programs/lab/canvas.cpp
  programs/lab/takes.cpp programs/lab/takes_panel.cpp programs/lab/timeline_bar.cpp programs/lab/recovery.cpp programs/lab/lab_route.cpp
  programs/lab/view.cpp programs/lab/layout.cpp programs/lab/legends.cpp programs/lab/lab_tuning.cpp programs/lab/lab_graph.cpp)
target_link_libraries(kestrel_lab_core PUBLIC kestrel_frame kestrel_analysis kestrel_key_script)
target_include_directories(kestrel_lab_core PUBLIC ${CMAKE_SOURCE_DIR})

add_executable(kestrel-lab programs/lab/lab_main.cpp)
target_link_libraries(kestrel-lab PRIVATE kestrel_lab_core kestrel_sound kestrel_platform_sdl)

file(GLOB KESTREL_LAB_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/lab/*_test.cpp)
add_executable(kestrel-lab-tests ${KESTREL_LAB_TEST_SOURCES})
target_link_libraries(kestrel-lab-tests PRIVATE kestrel_lab_core kestrel_platform_null
  GTest::gtest_main GTest::gtest)
target_compile_definitions(kestrel-lab-tests PRIVATE ${KESTREL_TEST_DEFINITIONS})
add_dependencies(kestrel-lab-tests kestrel-trace kestrel-lab)
gtest_discover_tests(kestrel-lab-tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)

# The lab in a real window, on each way of showing the canvas; the script
# starts its own X server.
foreach(way surface renderer)
  add_test(NAME e2e.lab_window.${way}
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/lab.sh $<TARGET_FILE:kestrel-lab>
            $<TARGET_FILE:kestrel-trace> ${CMAKE_BINARY_DIR}/e2e-lab-${way} ${way})
  set_tests_properties(e2e.lab_window.${way} PROPERTIES TIMEOUT 240)
endforeach()

# kestrel-lab-bench: the cost of one lab frame, the reach included; built
# with the rest, run by `make bench`.
find_package(benchmark REQUIRED)
add_executable(kestrel-lab-bench bench/lab_bench.cpp)
target_link_libraries(kestrel-lab-bench PRIVATE kestrel_lab_core kestrel_platform_null
  benchmark::benchmark)

# kestrel-lab-picture: the lab's canvas as a PNG, on the null backend (the
# pictures of docs/lab.md).
add_executable(kestrel-lab-picture programs/lab/picture_main.cpp)
target_link_libraries(kestrel-lab-picture PRIVATE kestrel_lab_core kestrel_outputs
                      kestrel_platform_null)

# The lab in full screen on the common screens: the stage's height and the
# panel's font scale, measured on the screen.
foreach(way surface renderer)
  add_test(NAME e2e.lab_screens.${way}
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/lab_screens.sh $<TARGET_FILE:kestrel-lab>
            ${CMAKE_BINARY_DIR}/e2e-lab-screens-${way} ${way})
  set_tests_properties(e2e.lab_screens.${way} PROPERTIES TIMEOUT 240)
endforeach()
