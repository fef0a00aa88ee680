# Fails when the catalogues in translations/ are behind the sources: lupdate, run on copies of
# them, changes one (a text added, changed or removed without update_translations), or leaves a
# text without its English translation.
#   cmake -DCONFIG=<file written by translations/CMakeLists.txt> -P CheckTranslations.cmake
include(${CONFIG})

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(copies)
foreach(catalogue IN LISTS TS_FILES)
  get_filename_component(name ${catalogue} NAME)
  file(COPY_FILE ${catalogue} ${WORK_DIR}/${name})
  list(APPEND copies ${WORK_DIR}/${name})
endforeach()

execute_process(COMMAND ${LUPDATE} ${LUPDATE_OPTIONS} @${SOURCES_LIST} -ts ${copies}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result)
  message(FATAL_ERROR "lupdate failed:\n${output}")
endif()

set(problems "")
foreach(catalogue IN LISTS TS_FILES)
  get_filename_component(name ${catalogue} NAME)
  file(READ ${catalogue} committed)
  file(READ ${WORK_DIR}/${name} updated)
  if(NOT committed STREQUAL updated)
    string(APPEND problems "${name} is not up to date with the sources; run "
                           "'cmake --build <build> --target update_translations'.\n")
  endif()
  if(name MATCHES "_en\\.ts$")
    string(REGEX MATCHALL "<source>[^<]*</source>[ \t\r\n]*<translation type=\"unfinished\""
           untranslated "${updated}")
    foreach(entry IN LISTS untranslated)
      string(REGEX REPLACE "<source>([^<]*)</source>.*" "\\1" text "${entry}")
      string(APPEND problems "${name}: no English translation for \"${text}\"\n")
    endforeach()
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
message(STATUS "Catalogues up to date: ${TS_FILES}")
