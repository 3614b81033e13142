# bench_big_folder: the real program started headless on a folder of a
# million entries: first frame against ls -l, peak memory, stalls during the
# periodic re-read, and navigating away while it lists.
add_executable(bench_big_folder ${CMAKE_CURRENT_LIST_DIR}/big_folder.cpp)
target_compile_options(bench_big_folder PRIVATE ${FILES_WARNINGS})
set_target_properties(bench_big_folder PROPERTIES OUTPUT_NAME big_folder)
add_dependencies(bench_big_folder kesu-files)
