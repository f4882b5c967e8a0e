# The route search: its engine in the analysis library, the kestrel-route
# program, its benchmark.
target_sources(kestrel_analysis PRIVATE analysis/route_search.cpp)
target_link_libraries(kestrel_analysis PUBLIC Threads::Threads)
