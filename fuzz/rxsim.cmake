# rxsim's reader of outside bytes: host command frames, split and obeyed by the receiver model.
include(${CMAKE_SOURCE_DIR}/tools/rxsim/sources.cmake)
qx_add_fuzzer(fuzz_rxsim_commands
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_rxsim_commands.cpp ${RXSIM_MODEL_SOURCES}
  LIBS protocol_core geodesy gpstime almanac)
target_include_directories(fuzz_rxsim_commands PRIVATE ${CMAKE_SOURCE_DIR}/tools/rxsim)
target_compile_definitions(fuzz_rxsim_commands PRIVATE
  RXSIM_SAMPLE_ALMANAC="${CMAKE_SOURCE_DIR}/tests/data/sample.alm")
