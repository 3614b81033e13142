# bench_resources: the real program started headless on a folder of 100,000
# entries; the time and memory of reading its resources through the endpoint,
# whole and in pieces, against a readdir + fstatat loop over the same folder.
add_executable(bench_resources ${CMAKE_CURRENT_LIST_DIR}/resources.cpp)
target_compile_options(bench_resources PRIVATE ${FILES_WARNINGS})
set_target_properties(bench_resources PROPERTIES OUTPUT_NAME resources)
add_dependencies(bench_resources kesu-files)
