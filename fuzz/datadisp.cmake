# The monitor's readers of its own files ("rxdisp.cfg", "setup.dat", "logs.dat"). The fuzz build
# configures only the library folders, so the pure format sources that datadisp/sources.cmake
# lists in DATADISP_FORMAT_SOURCES are built here into datadisp_formats.
include(${CMAKE_SOURCE_DIR}/datadisp/sources.cmake)
list(TRANSFORM DATADISP_FORMAT_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/datadisp/)
add_library(datadisp_formats ${DATADISP_FORMAT_SOURCES})
target_include_directories(datadisp_formats PUBLIC ${CMAKE_SOURCE_DIR}/datadisp)

qx_add_fuzzer(fuzz_system_config
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_system_config.cpp LIBS datadisp_formats)
qx_add_fuzzer(fuzz_setup_file
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_setup_file.cpp LIBS datadisp_formats)
qx_add_fuzzer(fuzz_log_config
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_log_config.cpp LIBS datadisp_formats)
