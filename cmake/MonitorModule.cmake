# monitor_module(NAME SOURCES ... [DEPENDS ...]): one static library per source folder.
# Includes are written from src/ ("access/uDMAccessConfig.h").
function(monitor_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(monitor_${name} STATIC ${ARG_SOURCES})
  target_include_directories(monitor_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(monitor_${name} PUBLIC ${ARG_DEPENDS})
endfunction()
