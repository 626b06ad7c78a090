# The monitor on a pty as a user runs it: its CPU time against rxsim sending 81-84 once a
# second, and the latency from a trigger frame to the redraw on the terminal.
if(TARGET datadisp AND TARGET rxsim)
  qx_add_bench(datadisp_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/datadisp_bench.cpp LIBS util)
  target_include_directories(datadisp_bench PRIVATE ${CMAKE_SOURCE_DIR}/platform/tests)
  target_compile_definitions(datadisp_bench PRIVATE
    QX_DATADISP_BINARY="$<TARGET_FILE:datadisp>" QX_RXSIM_BINARY="$<TARGET_FILE:rxsim>")
  add_dependencies(datadisp_bench datadisp rxsim)
endif()
