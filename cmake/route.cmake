# The route search: its engine in the analysis library, the kestrel-route
# program, its benchmark.
target_sources(kestrel_analysis PRIVATE lib/sim/route_search.cpp lib/sim/route_plan.cpp
  lib/pictures/route_marks.cpp)
target_link_libraries(kestrel_analysis PUBLIC Threads::Threads)

# kestrel-route: the program, on the null backend's core like the trace tool.
# The stage picture and the PNG of the trace tool's pictures are shared.
add_executable(kestrel-route programs/route/route_main.cpp programs/route/route_pictures.cpp lib/pictures/stage_picture.cpp)
target_link_libraries(kestrel-route PRIVATE kestrel_frame kestrel_platform_null kestrel_outputs
  kestrel_analysis kestrel_key_script kestrel_cli)
# The core tests run both programs.
add_dependencies(kestrel-tests kestrel-route kestrel-trace)

# kestrel-route-bench: the whole search on 1 to 15 threads beside the plain
# search (`make bench` runs it).
add_executable(kestrel-route-bench bench/route_bench.cpp)
target_link_libraries(kestrel-route-bench PRIVATE kestrel_analysis)
