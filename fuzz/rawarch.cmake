# rawarch's readers of outside bytes: a raw log scanned into its summary and rows, and the same
# bytes read as a GeoPackage geometry blob. rawarch is not built in the fuzz build: its reader
# sources are compiled in here.
include(${CMAKE_SOURCE_DIR}/rawarch/sources.cmake)
qx_add_fuzzer(fuzz_rawarch
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_rawarch.cpp ${RAWARCH_READER_SOURCES}
  LIBS protocol_core epoch gpstime nmea)
target_include_directories(fuzz_rawarch PRIVATE ${CMAKE_SOURCE_DIR}/rawarch)
