# rawarch's tests: its parts as units, the summary of crafted logs, and the GeoPackage archives
# read back by real readers (GDAL's ogrinfo and the GeoPackage validator, when installed).
qx_add_test(rawarch_units_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/units_test.cpp LIBS rawarch_lib)
qx_add_test(rawarch_summary_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/summary_test.cpp
            LIBS rawarch_lib)
foreach(test rawarch_units_test rawarch_summary_test)
  # The shared frame builders of the protocol's tests and the platform's scratch folder.
  target_include_directories(${test} PRIVATE ${CMAKE_SOURCE_DIR}/protocol/tests
                             ${CMAKE_SOURCE_DIR}/platform/tests)
endforeach()
qx_add_test(rawarch_archive_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/archive_test.cpp
            LIBS rawarch_lib)
target_include_directories(rawarch_archive_test PRIVATE ${CMAKE_SOURCE_DIR}/protocol/tests
                           ${CMAKE_SOURCE_DIR}/platform/tests)
# Logs from rxsim, compared with rawconv's tables and GPX of the same logs.
target_compile_definitions(rawarch_archive_test PRIVATE
  RAWCONV_BINARY="$<TARGET_FILE:rawconv>" RXSIM_BINARY="$<TARGET_FILE:rxsim>")
add_dependencies(rawarch_archive_test rawconv rxsim)
