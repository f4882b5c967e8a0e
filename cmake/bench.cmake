# The benchmarks, built with the rest and run by `make bench`.
find_package(benchmark REQUIRED)
# kestrel-bench: the sprite batch against SDL2's software renderer and the
# memcpy floor.
add_executable(kestrel-bench bench/render_bench.cpp)
target_link_libraries(kestrel-bench PRIVATE kestrel_frame PkgConfig::SDL2 benchmark::benchmark)
# The picture scaler against the plain ways and memcpy, and the changed-part
# search.
add_executable(kestrel-scale-bench bench/scale_bench.cpp)
target_link_libraries(kestrel-scale-bench PRIVATE kestrel_platform_null benchmark::benchmark)
# The frame pacer's accuracy on the real clock, as a figure.
add_executable(kestrel-pacing-bench bench/pacing_bench.cpp)
target_link_libraries(kestrel-pacing-bench PRIVATE kestrel_platform_null)
# kestrel-rules-bench: the rules' cost per frame, nothing drawn.
add_executable(kestrel-rules-bench bench/rules_bench.cpp)
target_link_libraries(kestrel-rules-bench PRIVATE kestrel_analysis benchmark::benchmark)
# kestrel-route-bench: the whole search on 1 to 15 threads beside the plain
# search.
add_executable(kestrel-route-bench bench/route_bench.cpp)
target_link_libraries(kestrel-route-bench PRIVATE kestrel_analysis)
# kestrel-lab-bench: the cost of one lab frame, the reach included.
add_executable(kestrel-lab-bench bench/lab_bench.cpp)
target_link_libraries(kestrel-lab-bench PRIVATE kestrel_lab_core kestrel_platform_null
  benchmark::benchmark)
# kestrel-sensitivity-bench: kestrel-route --sensitivity over every tuning
# value on several thread counts; minutes, so `make bench` runs it last.
add_executable(kestrel-sensitivity-bench bench/sensitivity_bench.cpp
  programs/route/route_sensitivity.cpp lib/pictures/stage_picture.cpp)
target_link_libraries(kestrel-sensitivity-bench PRIVATE kestrel_frame kestrel_outputs
  kestrel_analysis kestrel_key_script kestrel_tuning_file kestrel_run_compare)
