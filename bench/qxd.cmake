# qxd as a user runs it: its CPU time against rxsim sending 81-84 once a second, and
# the latency from the 83 that closes an epoch to the end of its GGA on the NMEA pty.
if(TARGET qxd AND TARGET rxsim)
  qx_add_bench(qxd_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/qxd_bench.cpp
               LIBS platform protocol)
  target_include_directories(qxd_bench PRIVATE ${CMAKE_SOURCE_DIR}/qxd/tests)
  target_include_directories(qxd_bench PRIVATE ${CMAKE_SOURCE_DIR}/platform/tests)
  target_compile_definitions(qxd_bench PRIVATE
    QX_QXD_BINARY="$<TARGET_FILE:qxd>" QX_RXSIM_BINARY="$<TARGET_FILE:rxsim>")
  add_dependencies(qxd_bench qxd rxsim)
endif()
