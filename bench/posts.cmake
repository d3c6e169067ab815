# The post viewer and the grid sort on the real window (offscreen). Figures
# only; never a pass or fail on a time.
if(TAVORIN_GUI)
  add_executable(bench_posts ${CMAKE_CURRENT_LIST_DIR}/bench_posts.cpp)
  target_link_libraries(bench_posts PRIVATE tavorin_bench_gen tavorin_app)
endif()
