# rawconv against a plain C converter and cat on a synthetic raw log of more than 100 MB.
add_executable(rawconv_baseline ${CMAKE_CURRENT_LIST_DIR}/rawconv_baseline.c)
target_compile_options(rawconv_baseline PRIVATE -O2 -Wall -Wextra)
set_target_properties(rawconv_baseline PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-tools)

qx_add_bench(bench_rawconv
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rawconv_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/rawlog_generator.cpp
  LIBS rawconv_lib protocol)
target_compile_definitions(bench_rawconv PRIVATE
  RAWCONV_BINARY="$<TARGET_FILE:rawconv>" RAWCONV_BASELINE="$<TARGET_FILE:rawconv_baseline>")
add_dependencies(bench_rawconv rawconv rawconv_baseline)
