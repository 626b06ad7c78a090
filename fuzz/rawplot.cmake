# rawplot's drawing data from arbitrary logs. rawplot itself (it needs cairo) is not built in
# the fuzz build: the sources that read a log into the data are compiled in here.
qx_add_fuzzer(fuzz_rawplot
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_rawplot.cpp
          ${CMAKE_SOURCE_DIR}/rawplot/plot_data.cpp ${CMAKE_SOURCE_DIR}/rawplot/epoch_walk.cpp
          ${CMAKE_SOURCE_DIR}/rawplot/track.cpp ${CMAKE_SOURCE_DIR}/rawplot/sky.cpp
          ${CMAKE_SOURCE_DIR}/rawplot/strips.cpp ${CMAKE_SOURCE_DIR}/rawplot/plot_log.cpp
  LIBS protocol_core geodesy gpstime epoch)
target_include_directories(fuzz_rawplot PRIVATE ${CMAKE_SOURCE_DIR}/rawplot)
