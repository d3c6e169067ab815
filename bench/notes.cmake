# The 注意 column's fill from the hash memory through the window's note
# source, on a grid of a million rows. Figures only.
if(TAVORIN_GUI)
  add_executable(bench_notes ${CMAKE_CURRENT_LIST_DIR}/BenchNotes.cpp)
  target_link_libraries(bench_notes PRIVATE tavorin_history)
endif()
