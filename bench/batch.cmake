# The batch-mode benchmark: the real `tavorin scan` against ripgrep on big
# threads and on many files. It prints figures; it never fails on a time.
if(TAVORIN_GUI)
  add_executable(bench_batch ${CMAKE_CURRENT_LIST_DIR}/BenchBatch.cpp)
  target_link_libraries(bench_batch PRIVATE tavorin_bench_gen tavorin_text)
  target_compile_definitions(bench_batch PRIVATE TAVORIN_EXE="$<TARGET_FILE:tavorin>")
  add_dependencies(bench_batch tavorin)
endif()
