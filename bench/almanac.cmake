# One full satellite schedule (96 epochs x 32 satellites) from the sample almanac.
qx_add_bench(schedule_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/schedule_bench.cpp LIBS almanac)
target_compile_definitions(schedule_bench PRIVATE QX_SAMPLE_ALMANAC="${QX_SHARED_DATA}/sample.alm")
