# The start-up benchmark: the real program started offscreen until its
# window is first painted. It prints figures; it never fails on a time.
if(TAVORIN_GUI)
  add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/BenchStartup.cpp)
  target_compile_definitions(bench_startup PRIVATE TAVORIN_PROGRAM="$<TARGET_FILE:tavorin>")
  add_dependencies(bench_startup tavorin)
endif()
