# The rebuild benchmark: the real main window, offscreen, refilling its grids
# from a million generated result lines. It prints figures; it never fails
# the build or the tests on a time.
# It works the window through the tests' driver.
if(TARGET tavorin_test_support)
  add_executable(bench_rebuild ${CMAKE_CURRENT_LIST_DIR}/bench_rebuild.cpp)
  target_link_libraries(bench_rebuild PRIVATE tavorin_test_support)
endif()
