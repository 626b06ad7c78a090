# The NMEA bridge as a user runs it: its CPU time against rxsim sending 81-84 once a second, and
# the latency from the 83 that closes an epoch to the end of its GGA on the bridge's pty.
if(TARGET qxnmea AND TARGET rxsim)
  qx_add_bench(qxnmea_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/qxnmea_bench.cpp
               LIBS platform protocol)
  target_include_directories(qxnmea_bench PRIVATE ${CMAKE_SOURCE_DIR}/qxnmea/tests)
  target_compile_definitions(qxnmea_bench PRIVATE
    QX_QXNMEA_BINARY="$<TARGET_FILE:qxnmea>" QX_RXSIM_BINARY="$<TARGET_FILE:rxsim>")
  add_dependencies(qxnmea_bench qxnmea rxsim)
endif()
