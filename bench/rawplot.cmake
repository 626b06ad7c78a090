# rawplot on a day and a week of a 1 Hz log from rxsim: time, peak memory and the pictures' sizes.
if(TARGET rawplot AND TARGET rxsim)
  qx_add_bench(rawplot_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/rawplot_bench.cpp LIBS rawplot_lib)
  target_compile_definitions(rawplot_bench PRIVATE
    QX_RAWPLOT_BINARY="$<TARGET_FILE:rawplot>" QX_RXSIM_BINARY="$<TARGET_FILE:rxsim>")
  add_dependencies(rawplot_bench rawplot rxsim)
endif()
