# The route search: its engine in the analysis library, the kestrel-route
# program, its benchmark.
target_sources(kestrel_analysis PRIVATE analysis/route_search.cpp analysis/route_plan.cpp
  analysis/route_marks.cpp)
target_link_libraries(kestrel_analysis PUBLIC Threads::Threads)

# kestrel-route: the program, on the null backend's core like the trace tool.
add_executable(kestrel-route tools/route.cpp tools/route_pictures.cpp)
target_link_libraries(kestrel-route PRIVATE kestrel_frame kestrel_platform_null kestrel_png
  kestrel_analysis kestrel_key_script)
# The core tests run both programs.
add_dependencies(kestrel-tests kestrel-route kestrel-trace)
