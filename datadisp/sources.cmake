# The sources of datadisp_lib (every piece the tests drive); listed, never globbed.
set(DATADISP_SOURCES
  components.cpp
  config_menu.cpp
  context.cpp
  datadisp.cpp
  main_screen.cpp
  palette.cpp
  screen.cpp
  screen_window.cpp
  stubs.cpp
)

# The pure file formats (bytes <-> settings: "rxdisp.cfg", "setup.dat", "logs.dat"): no textwin,
# no almanac, so the fuzz build can compile them on their own (fuzz/datadisp.cmake).
set(DATADISP_FORMAT_SOURCES
  system_config.cpp
)
