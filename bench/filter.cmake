# The filter benchmark: a million result lines filtered on the worker threads
# over lines split once. It prints figures; it never fails on a time.
add_executable(bench_filter ${CMAKE_CURRENT_LIST_DIR}/BenchFilter.cpp)
# The regex filter's rule is Qt's (the view's).
target_link_libraries(bench_filter PRIVATE tavorin_bench_gen tavorin_text tavorin_view)
