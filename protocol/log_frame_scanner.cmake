# The raw-log frame walk (used by rawconv) and its tests.
target_sources(protocol_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/log_frame_scanner.cpp)

if(QX_TESTS)
  qx_add_test(log_frame_scanner_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/log_frame_scanner_test.cpp
    LIBS protocol_core)
endif()
