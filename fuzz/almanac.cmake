# The almanac's readers of outside bytes: "1032.alm" as pages and as orbits, and "sched.dat".
qx_add_fuzzer(fuzz_load_almanac_pages SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_load_almanac_pages.cpp LIBS almanac)
qx_add_fuzzer(fuzz_load_orbits SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_load_orbits.cpp LIBS almanac)
qx_add_fuzzer(fuzz_load_schedule SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_load_schedule.cpp LIBS almanac)
