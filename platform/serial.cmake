# The POSIX serial port and the serial tests (included by platform/CMakeLists.txt).
target_sources(platform PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/posix_serial_port.cpp)

if(QX_TESTS)
  qx_add_test(serial_posix_test
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/serial_posix_test.cpp
    LIBS platform)
  qx_add_test(serial_line_test
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/serial_line_test.cpp
    LIBS platform)
  qx_add_test(serial_wake_test
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/serial_wake_test.cpp
    LIBS platform)
  qx_add_test(serial_fake_test
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/serial_fake_test.cpp
    LIBS platform)
endif()
