# bench_search: the records search catalogue over 100,000 records: two-word
# and letter-by-letter queries, its memory and the cost of filling it a page
# at a time, against a plain linear scan in the same run.
add_executable(bench_search ${CMAKE_CURRENT_LIST_DIR}/search.cpp)
target_compile_options(bench_search PRIVATE ${FILES_WARNINGS})
target_link_libraries(bench_search PRIVATE files_collab files_ui fmt::fmt)
