# The sources of datadisp_lib (every piece the tests drive); listed, never globbed.
set(DATADISP_SOURCES
  clock_capture.cpp
  components.cpp
  config_menu.cpp
  context.cpp
  control_menu.cpp
  data_record.cpp
  datadisp.cpp
  field_edit.cpp
  log_config.cpp
  log_config_screen.cpp
  log_writer.cpp
  logs.cpp
  main_screen.cpp
  palette.cpp
  raw_screen.cpp
  sat_status_screen.cpp
  screen.cpp
  screen_window.cpp
  setup_copies_screen.cpp
  setup_editor.cpp
  setup_file.cpp
  setup_screen.cpp
  traffic_indicator.cpp
)

# The pure file formats (bytes <-> settings: "rxdisp.cfg", "setup.dat", "logs.dat"): no textwin,
# no almanac, so the fuzz build can compile them on their own (fuzz/datadisp.cmake).
set(DATADISP_FORMAT_SOURCES
  log_config_format.cpp
  setup_format.cpp
  system_config.cpp
)
