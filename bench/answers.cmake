# The anchor reader and the warning summary of every row, over generated
# captures. Figures only; never a pass or fail on a time.
add_executable(bench_answers ${CMAKE_CURRENT_LIST_DIR}/bench_answers.cpp)
target_link_libraries(bench_answers PRIVATE tavorin_bench_gen tavorin_text)
