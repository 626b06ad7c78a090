# frame_reader_poll over a long stream of valid frames.
qx_add_bench(frame_reader_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame_reader_bench.cpp LIBS protocol)
