# qxd's web view as a user meets it: CPU time with 32 clients on the event stream, the latency
# from the 83 that closes an epoch to the end of its event at a client, the page's weight.
if(TARGET qxd AND TARGET rxsim)
  qx_add_bench(qxd_web_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/qxd_web_bench.cpp
               LIBS platform protocol)
  target_include_directories(qxd_web_bench PRIVATE ${CMAKE_SOURCE_DIR}/qxd/tests
                             ${CMAKE_SOURCE_DIR}/platform/tests)
  target_compile_definitions(qxd_web_bench PRIVATE
    QX_QXD_BINARY="$<TARGET_FILE:qxd>" QX_RXSIM_BINARY="$<TARGET_FILE:rxsim>")
  add_dependencies(qxd_web_bench qxd rxsim)
endif()
