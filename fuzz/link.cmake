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

# Every frame kind's reader and both discovery datagrams. The library supplies what the readers
# call beyond their own sources (the network helpers), uninstrumented.
monitor_add_fuzzer(fuzz_link_messages
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_link_messages.cpp
          ${PROJECT_SOURCE_DIR}/src/link/uLinkMessages.cpp
          ${PROJECT_SOURCE_DIR}/src/link/uLinkFrame.cpp
          ${PROJECT_SOURCE_DIR}/src/link/uLinkDiscovery.cpp
  LIBS monitor_link Qt6::Network)
target_include_directories(fuzz_link_messages PRIVATE ${PROJECT_SOURCE_DIR}/src)
