# The peak memory of scanning a file that is one long line. Prints figures only.
add_executable(bench_long_line ${CMAKE_CURRENT_LIST_DIR}/BenchLongLine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BenchProcess.cpp)
target_link_libraries(bench_long_line PRIVATE tavorin_text)
