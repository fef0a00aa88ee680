# The operator's history: the journal's ingest, searches over a large journal (in the history
# page, from the key press to the painted list) and exports.
add_library(history_bench_support STATIC ${CMAKE_CURRENT_LIST_DIR}/HistoryBench.h
                                         ${CMAKE_CURRENT_LIST_DIR}/HistoryBench.cpp)
target_include_directories(history_bench_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(history_bench_support PUBLIC monitor_bench_support monitor_history)

foreach(program history_ingest history_search history_export)
  add_executable(${program} ${CMAKE_CURRENT_LIST_DIR}/${program}.cpp)
  target_link_libraries(${program} PRIVATE history_bench_support)
endforeach()
