# rawplot's tests: the drawing data as data, the reading of logs, and the program's files.
qx_add_test(rawplot_data_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/plot_data_test.cpp ${CMAKE_CURRENT_LIST_DIR}/track_test.cpp
  LIBS rawplot_lib)
qx_add_test(rawplot_log_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/plot_log_test.cpp LIBS rawplot_lib)
target_compile_definitions(rawplot_log_test PRIVATE
  RAWCONV_BINARY="$<TARGET_FILE:rawconv>" RXSIM_BINARY="$<TARGET_FILE:rxsim>")
add_dependencies(rawplot_log_test rawconv rxsim)
qx_add_test(rawplot_files_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/files_test.cpp LIBS rawplot_lib)
target_compile_definitions(rawplot_files_test PRIVATE RAWPLOT_BINARY="$<TARGET_FILE:rawplot>")
add_dependencies(rawplot_files_test rawplot)
# The shared frame builders of the protocol's tests.
foreach(test rawplot_data_test rawplot_log_test rawplot_files_test)
  target_include_directories(${test} PRIVATE ${CMAKE_SOURCE_DIR}/protocol/tests)
endforeach()
# The PDF pages are read back through zlib.
find_package(ZLIB REQUIRED)
target_link_libraries(rawplot_files_test PRIVATE ZLIB::ZLIB)
