# The raw-log frame walk, and the whole conversion checked against the snprintf lines.
qx_add_fuzzer(fuzz_log_frame_scanner SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_log_frame_scanner.cpp LIBS protocol)

# rawconv itself is not built in the fuzz build: its library sources are compiled in here.
include(${CMAKE_SOURCE_DIR}/rawconv/sources.cmake)
qx_add_fuzzer(fuzz_rawconv
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_rawconv.cpp ${RAWCONV_LIB_SOURCES}
          ${CMAKE_SOURCE_DIR}/rawconv/tests/reference_format.cpp
  LIBS protocol qx_cli nmea)
target_include_directories(fuzz_rawconv PRIVATE ${CMAKE_SOURCE_DIR}/rawconv ${CMAKE_SOURCE_DIR}/rawconv/tests)
