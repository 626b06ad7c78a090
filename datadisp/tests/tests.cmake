# Program and unit tests of datadisp, one executable per part so each builds on its own.
# qx_datadisp_test(datadisp_NAME_tests tests/NAME_test.cpp ...) links datadisp_lib and reaches
# the program-test fixture (tests/datadisp_fixture.h), the protocol's frame builders
# (test_frames.h) and the platform's test helpers (full_disk.h).
set(QX_DATADISP_TEST_INCLUDES
  ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_SOURCE_DIR}/protocol/tests
  ${CMAKE_SOURCE_DIR}/platform/tests)

function(qx_datadisp_test name)
  qx_add_test(${name} SOURCES ${ARGN} LIBS datadisp_lib)
  target_include_directories(${name} PRIVATE ${QX_DATADISP_TEST_INCLUDES})
endfunction()

qx_datadisp_test(datadisp_program_tests tests/program_test.cpp)
qx_datadisp_test(datadisp_config_menu_tests tests/config_menu_test.cpp)
qx_datadisp_test(datadisp_main_screen_tests tests/main_screen_test.cpp)
qx_datadisp_test(datadisp_setup_format_tests tests/setup_format_test.cpp)
qx_datadisp_test(datadisp_logs_tests tests/logs_test.cpp)
qx_datadisp_test(datadisp_setup_editor_tests tests/setup_editor_test.cpp)
qx_datadisp_test(datadisp_log_config_tests tests/log_config_test.cpp)
qx_datadisp_test(datadisp_setup_screen_tests tests/setup_screen_test.cpp)
qx_datadisp_test(datadisp_sat_status_tests tests/sat_status_test.cpp)
qx_datadisp_test(datadisp_setup_copies_tests tests/setup_copies_test.cpp)
qx_datadisp_test(datadisp_raw_screen_tests tests/raw_screen_test.cpp)
qx_datadisp_test(datadisp_traffic_tests tests/traffic_test.cpp)
qx_datadisp_test(datadisp_control_menu_tests tests/control_menu_test.cpp)
qx_datadisp_test(datadisp_save_notice_tests tests/save_notice_test.cpp)
qx_datadisp_test(datadisp_demo_files_tests tests/demo_files_test.cpp)
target_compile_definitions(datadisp_demo_files_tests PRIVATE
  QX_DEMO_FILES_DIR="${CMAKE_SOURCE_DIR}/scripts/demo-files")
