# rawarch on 16 synthetic logs of 20 MB: --summary with 8 jobs against 1, its input speed against
# rawconv's tables, and --into against GDAL's ogr2ogr writing the same points from rawconv's GPX.
qx_add_bench(bench_rawarch
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rawarch_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/rawlog_generator.cpp
  LIBS rawarch_lib protocol_core)
target_compile_definitions(bench_rawarch PRIVATE
  RAWARCH_BINARY="$<TARGET_FILE:rawarch>" RAWCONV_BINARY="$<TARGET_FILE:rawconv>")
add_dependencies(bench_rawarch rawarch rawconv)
