# The epoch assembly from arbitrary frames and the NMEA and GPX text of every epoch it makes.
qx_add_fuzzer(fuzz_nmea_exports SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_nmea_exports.cpp LIBS nmea)
