# The thread generator and the scan benchmark. They print figures; they never
# fail the build or the tests on a time.
# Also the process runner the benchmarks time other programs with.
add_library(tavorin_bench_gen STATIC ${CMAKE_CURRENT_LIST_DIR}/ThreadGenerator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BenchProcess.cpp)
target_link_libraries(tavorin_bench_gen PUBLIC tavorin_flags)
target_include_directories(tavorin_bench_gen PUBLIC ${CMAKE_CURRENT_LIST_DIR})

add_executable(gen_thread ${CMAKE_CURRENT_LIST_DIR}/GenThread.cpp)
target_link_libraries(gen_thread PRIVATE tavorin_bench_gen)

add_executable(bench_scan ${CMAKE_CURRENT_LIST_DIR}/BenchScan.cpp)
target_link_libraries(bench_scan PRIVATE tavorin_bench_gen tavorin_text)
