# Datagrams to chronyd's socket and the kernel's clock status, for the daemon's time samples
# (included by platform/CMakeLists.txt).
target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/datagram_socket.cpp)

if(QX_TESTS)
  qx_add_test(datagram_socket_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/datagram_socket_test.cpp
    LIBS platform)
endif()
