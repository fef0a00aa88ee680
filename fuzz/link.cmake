# The session frame decoder of the link, and the cipher text of the stored access key. The
# sources are compiled into each target so the fuzzer sees their coverage.
monitor_add_fuzzer(fuzz_link_framedecoder
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_link_framedecoder.cpp
          ${PROJECT_SOURCE_DIR}/src/link/uLinkFrame.cpp
  LIBS Qt6::Core)
target_include_directories(fuzz_link_framedecoder PRIVATE ${PROJECT_SOURCE_DIR}/src)

monitor_add_fuzzer(fuzz_access_decrypt
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_access_decrypt.cpp
          ${PROJECT_SOURCE_DIR}/src/access/VEXA.Encryption.Util.cpp
          ${PROJECT_SOURCE_DIR}/src/common/uErrors.cpp
  LIBS Qt6::Core)
target_include_directories(fuzz_access_decrypt PRIVATE ${PROJECT_SOURCE_DIR}/src)
