# kestrel-rules-bench: the rules' cost per frame, nothing drawn (`make bench`).
find_package(benchmark REQUIRED)
add_executable(kestrel-rules-bench bench/rules_bench.cpp)
target_link_libraries(kestrel-rules-bench PRIVATE kestrel_analysis benchmark::benchmark)
