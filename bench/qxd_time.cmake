# qxd as chronyd's time source against rxsim: the spread of the samples' offsets and the error
# of --calibrate against rxsim's latency.
if(TARGET qxd AND TARGET rxsim)
  qx_add_bench(qxd_time_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/qxd_time_bench.cpp
               LIBS platform)
  target_include_directories(qxd_time_bench PRIVATE ${CMAKE_SOURCE_DIR}/platform/tests)
  target_compile_definitions(qxd_time_bench PRIVATE
    QX_QXD_BINARY="$<TARGET_FILE:qxd>" QX_RXSIM_BINARY="$<TARGET_FILE:rxsim>")
  add_dependencies(qxd_time_bench qxd rxsim)
endif()
