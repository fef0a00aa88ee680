# The monitor window's figures: the log pipeline, pairing, start-up, QR decode, the equipment list
# and the log view's memory. Each program prints its figures and the goals beside them.
add_library(monitor_bench_support STATIC ${CMAKE_CURRENT_LIST_DIR}/MonitorBench.h
                                         ${CMAKE_CURRENT_LIST_DIR}/MonitorBench.cpp)
target_include_directories(monitor_bench_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(monitor_bench_support PUBLIC monitor_monitor zelvora_sim monitor_link_faults)

foreach(program log_pipeline pairing_time equipment_fill log_memory send_lag link_scale)
  add_executable(${program} ${CMAKE_CURRENT_LIST_DIR}/${program}.cpp)
  target_link_libraries(${program} PRIVATE monitor_bench_support)
endforeach()

add_executable(qr_decode ${CMAKE_CURRENT_LIST_DIR}/qr_decode.cpp)
target_link_libraries(qr_decode PRIVATE Qt6::Gui ZXing::ZXing)

# Start-up to the first frame: the monitor against a window with nothing in it.
add_executable(empty_window ${CMAKE_CURRENT_LIST_DIR}/empty_window.cpp)
target_link_libraries(empty_window PRIVATE Qt6::Widgets)
add_executable(startup_time ${CMAKE_CURRENT_LIST_DIR}/startup_time.cpp)
target_link_libraries(startup_time PRIVATE Qt6::Core)
target_compile_definitions(startup_time PRIVATE MONITOR_PROGRAM="$<TARGET_FILE:monitor-catracas>"
                                                EMPTY_WINDOW_PROGRAM="$<TARGET_FILE:empty_window>")
add_dependencies(startup_time monitor-catracas empty_window)
