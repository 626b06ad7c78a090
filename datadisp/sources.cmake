# The sources of datadisp_lib (every piece the tests drive); listed, never globbed.
set(DATADISP_SOURCES
  components.cpp
  context.cpp
  main_screen.cpp
  palette.cpp
  screen.cpp
  screen_window.cpp
  stubs.cpp
)
