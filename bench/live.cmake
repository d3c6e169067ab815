# The live filter benchmark: the real main window, offscreen, filtering a
# million result lines as keywords are typed. It prints figures; it never
# fails the build or the tests on a time.
# It works the window through the tests' driver.
if(TARGET tavorin_test_support)
  add_executable(bench_live ${CMAKE_CURRENT_LIST_DIR}/bench_live.cpp)
  target_link_libraries(bench_live PRIVATE tavorin_test_support)
endif()

# The same with a row selected in a 42 MB capture: the longest stretch the
# window's thread is busy while keys are typed.
# It works the window through the tests' driver.
if(TARGET tavorin_test_support)
  add_executable(bench_live_posts ${CMAKE_CURRENT_LIST_DIR}/bench_live_posts.cpp)
  target_link_libraries(bench_live_posts PRIVATE tavorin_bench_gen tavorin_test_support)
endif()
