# bench_remote: listing a 512-entry WebDAV folder and downloading a 50 MiB
# file through the remote client, against the curl program on the same
# Apache server in the same run.
add_executable(bench_remote ${CMAKE_CURRENT_LIST_DIR}/remote.cpp)
target_compile_options(bench_remote PRIVATE ${FILES_WARNINGS})
set_target_properties(bench_remote PROPERTIES OUTPUT_NAME remote)
target_include_directories(bench_remote PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_remote PRIVATE files_remote files_test_support)
