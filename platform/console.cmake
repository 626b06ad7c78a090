# The console: code page 437, PC key codes, the memory console, cdu's text regions and the
# signal handlers live in `platform` (no ncurses); the ncurses terminal console is in
# `platform_terminal`, which only programs (and its own tests) link.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cp437.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pc_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory_console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_region.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/signals.cpp
)

if(QX_TESTS)
  qx_add_test(console_memory_test
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/tests/console_memory_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/console_text_region_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/console_cp437_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/console_signals_test.cpp
    LIBS platform)
endif()

# The ncurses terminal console, for programs (and the tests of its pure parts).
if(NOT QX_FUZZ)
  find_library(QX_NCURSESW_LIB ncursesw REQUIRED)
  add_library(platform_terminal
    ${CMAKE_CURRENT_LIST_DIR}/terminal_style.cpp
    ${CMAKE_CURRENT_LIST_DIR}/terminal_keys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/terminal_glyphs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/terminal_keep.cpp
    ${CMAKE_CURRENT_LIST_DIR}/terminal_console.cpp
  )
  target_include_directories(platform_terminal PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_compile_definitions(platform_terminal PRIVATE NCURSES_WIDECHAR=1)
  target_link_libraries(platform_terminal PUBLIC platform PRIVATE ${QX_NCURSESW_LIB})
  qx_set_options(platform_terminal)
  if(QX_TESTS)
    qx_add_test(console_terminal_test
      SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/tests/console_terminal_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tests/console_pty_test.cpp
      LIBS platform_terminal)
    target_compile_definitions(console_terminal_test PRIVATE NCURSES_WIDECHAR=1)
  endif()
endif()
