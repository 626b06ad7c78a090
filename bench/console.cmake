# Bytes the terminal console sends for a full redraw and for a refresh that changes 100 cells.
if(TARGET platform_terminal)
  qx_add_bench(console_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_bench.cpp
               LIBS platform_terminal)
endif()
