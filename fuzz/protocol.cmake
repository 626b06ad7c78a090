# The protocol library's readers of outside bytes.
qx_add_fuzzer(fuzz_frame_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_frame_reader.cpp LIBS protocol)
qx_add_fuzzer(fuzz_console_frame_reader
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_console_frame_reader.cpp LIBS protocol)
qx_add_fuzzer(fuzz_decode_message SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_decode_message.cpp LIBS protocol)
