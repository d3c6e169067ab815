# The post viewer and the grid sort on the real window (offscreen). Figures
# only; never a pass or fail on a time.
# It works the window through the tests' driver.
if(TARGET tavorin_test_support)
  add_executable(bench_posts ${CMAKE_CURRENT_LIST_DIR}/bench_posts.cpp)
  target_link_libraries(bench_posts PRIVATE tavorin_bench_gen tavorin_test_support)
endif()
