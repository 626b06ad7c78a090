# The daemon's time service: chronyd's SOCK samples, the measurement point, the sample rule,
# the calibration and the datagrams' way to chronyd.
add_library(qxd_time
  ${CMAKE_CURRENT_LIST_DIR}/chrony_sample.cpp
  ${CMAKE_CURRENT_LIST_DIR}/burst_start.cpp
  ${CMAKE_CURRENT_LIST_DIR}/calibration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chrony_sender.cpp
)
target_include_directories(qxd_time PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(qxd_time PUBLIC epoch gpstime platform)
qx_set_options(qxd_time)

if(QX_TESTS)
  qx_add_test(qxd_time_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/tests/chrony_sample_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/burst_start_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/calibration_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/chrony_sender_test.cpp
    LIBS qxd_time)
  target_include_directories(qxd_time_tests PRIVATE ${CMAKE_SOURCE_DIR}/protocol/tests)
endif()
