# The parts of rawarch that read outside bytes (logs, geometry blobs) and need no SQLite: shared
# by the program's build and the fuzz build.
set(RAWARCH_READER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/sha256.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_scan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/summary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gpkg_binary.cpp
)
