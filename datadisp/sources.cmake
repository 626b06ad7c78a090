# The sources of datadisp_lib (every piece the tests drive); listed, never globbed.
set(DATADISP_SOURCES
  clock_capture.cpp
  components.cpp
  config_menu.cpp
  context.cpp
  control_menu.cpp
  datadisp.cpp
  field_edit.cpp
  main_screen.cpp
  palette.cpp
  screen.cpp
  screen_window.cpp
  setup_copies_screen.cpp
  setup_editor.cpp
  setup_file.cpp
  setup_screen.cpp
  stubs.cpp
)

# The pure file formats (bytes <-> settings: "rxdisp.cfg", "setup.dat", "logs.dat"): no textwin,
# no almanac, so the fuzz build can compile them on their own (fuzz/datadisp.cmake).
set(DATADISP_FORMAT_SOURCES
  setup_format.cpp
  system_config.cpp
)
