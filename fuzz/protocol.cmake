# Parsers of text that arrives from a manager. The sources are compiled into each target so the
# fuzzer sees their coverage.
foreach(target gettoken listsplit)
  monitor_add_fuzzer(fuzz_protocol_${target}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_protocol_${target}.cpp
            ${PROJECT_SOURCE_DIR}/src/protocol/uStringUtils.cpp
    LIBS Qt6::Core)
  target_include_directories(fuzz_protocol_${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
endforeach()
