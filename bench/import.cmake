# Thread files into capture text: a saved page of 5 MB in each markup and a
# .dat log of 15,000 posts. It prints figures; it never fails on a time.
add_executable(bench_import ${CMAKE_CURRENT_LIST_DIR}/BenchImport.cpp)
target_link_libraries(bench_import PRIVATE tavorin_import tavorin_text)
# The same files into the real window's grid, offscreen.
# It works the window through the tests' driver.
if(TARGET tavorin_test_support)
  add_executable(bench_import_window ${CMAKE_CURRENT_LIST_DIR}/bench_import_window.cpp)
  target_link_libraries(bench_import_window PRIVATE tavorin_test_support)
endif()
