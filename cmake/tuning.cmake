# kestrel-rules-bench: the rules' cost per frame, nothing drawn (`make bench`).
find_package(benchmark REQUIRED)
add_executable(kestrel-rules-bench bench/rules_bench.cpp)
target_link_libraries(kestrel-rules-bench PRIVATE kestrel_analysis benchmark::benchmark)

# Tuning files (TOML through toml++): the loader with its checks, the writer
# of the commented defaults, and the list of what two tunings change.
find_package(tomlplusplus REQUIRED)
add_library(kestrel_tuning_file STATIC analysis/tuning_file.cpp)
target_link_libraries(kestrel_tuning_file PUBLIC kestrel_player PRIVATE tomlplusplus::tomlplusplus)
target_link_libraries(kestrel-tests PRIVATE kestrel_tuning_file)
add_dependencies(kestrel-tests kestrel-trace)

# Two runs side by side (the moments, the first divergence and the rule that
# decided it), the graphs of the motion, and what two tunings change in the
# fewest frames to stand on each tile; for the trace tool, the route search
# and the lab.
add_library(kestrel_run_compare STATIC analysis/run_compare.cpp analysis/motion_plot.cpp
  analysis/standing_change.cpp)
target_link_libraries(kestrel_run_compare PUBLIC kestrel_analysis)
target_link_libraries(kestrel-tests PRIVATE kestrel_run_compare)
target_link_libraries(kestrel-trace PRIVATE kestrel_tuning_file kestrel_run_compare)
target_link_libraries(kestrel_lab_core PUBLIC kestrel_tuning_file)
target_link_libraries(kestrel-lab-tests PRIVATE kestrel_run_compare)
