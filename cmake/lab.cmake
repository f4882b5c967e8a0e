# The movement lab's tests: its core on the null backend, and the lab in real
# windows. The lab's core and programs: cmake/targets.cmake.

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

# The lab in full screen on the common screens: the stage's height and the
# panel's font scale, measured on the screen.
foreach(way surface renderer)
  add_test(NAME e2e.lab_screens.${way}
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/lab_screens.sh $<TARGET_FILE:kestrel-lab>
            ${CMAKE_BINARY_DIR}/e2e-lab-screens-${way} ${way})
  set_tests_properties(e2e.lab_screens.${way} PROPERTIES TIMEOUT 240)
endforeach()
