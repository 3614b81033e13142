# bench_service_call: a share service call against a bare Unix-socket echo of
# the same bytes in the same run, and the allocations of one call.
add_executable(bench_service_call ${CMAKE_CURRENT_LIST_DIR}/service_call.cpp)
target_compile_options(bench_service_call PRIVATE ${FILES_WARNINGS})
set_target_properties(bench_service_call PROPERTIES OUTPUT_NAME service_call)
target_link_libraries(bench_service_call PRIVATE files_collab files_workspace_sim files_allocation_counter)
