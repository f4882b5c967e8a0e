# kestrel-bench: the sprite batch against SDL2's software renderer and the
# memcpy floor (`make bench` builds and runs it).
find_package(benchmark REQUIRED)
add_executable(kestrel-bench bench/render_bench.cpp)
target_link_libraries(kestrel-bench PRIVATE kestrel_frame PkgConfig::SDL2 benchmark::benchmark)
# The picture scaler against the plain ways and memcpy, and the changed-part
# search: `make bench`.
add_executable(kestrel-scale-bench ${CMAKE_SOURCE_DIR}/bench/scale_bench.cpp)
target_link_libraries(kestrel-scale-bench PRIVATE kestrel_platform_null benchmark::benchmark)
