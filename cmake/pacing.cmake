# The frame pacer's accuracy on the real clock, as a figure: `make bench`.
add_executable(kestrel-pacing-bench ${CMAKE_SOURCE_DIR}/bench/pacing_bench.cpp)
target_link_libraries(kestrel-pacing-bench PRIVATE kestrel_platform_null)
