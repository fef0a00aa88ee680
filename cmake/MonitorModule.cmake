# monitor_module(NAME SOURCES ... [DEPENDS ...]): one static library per source folder.
# Includes are written from src/ ("access/uDMAccessConfig.h").
function(monitor_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(monitor_${name} STATIC ${ARG_SOURCES})
  target_include_directories(monitor_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(monitor_${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# monitor_add_subdirectories(FOLDER ...): adds each named folder of the current source folder. A
# named folder that is missing stops the configuration, and so does a folder with a
# CMakeLists.txt that is not named: no folder drops out of the build without a word.
function(monitor_add_subdirectories)
  file(GLOB present RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(TRANSFORM present REPLACE "/CMakeLists.txt$" "")
  list(REMOVE_ITEM present ${ARGN})
  if(present)
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: folders not named in the build: ${present}")
  endif()
  foreach(folder IN LISTS ARGN)
    add_subdirectory(${folder})
  endforeach()
endfunction()
