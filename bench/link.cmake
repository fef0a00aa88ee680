# The tethering link against a bare TLS-PSK socket carrying the same frames.
add_executable(link_throughput ${CMAKE_CURRENT_LIST_DIR}/link_throughput.cpp)
target_link_libraries(link_throughput PRIVATE monitor_link Qt6::Network)

# Real pairings against idle-connection floods on the manager's session port.
add_executable(link_flood ${CMAKE_CURRENT_LIST_DIR}/link_flood.cpp)
target_link_libraries(link_flood PRIVATE monitor_bench_support)

# A monitor's link cut while the simulator publishes, then resumed from the manager's backlog.
add_executable(link_resume ${CMAKE_CURRENT_LIST_DIR}/link_resume.cpp)
target_link_libraries(link_resume PRIVATE monitor_bench_support)
