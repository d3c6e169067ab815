# The hash memory: recording a scan, the labels of a rebuild, the history
# search and the file size, against a database of many remembered hashes.
# Figures only; never a pass or fail on a time.
add_executable(bench_memory ${CMAKE_CURRENT_LIST_DIR}/BenchMemory.cpp)
target_link_libraries(bench_memory PRIVATE tavorin_bench_gen tavorin_memory)
