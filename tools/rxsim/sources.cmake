# The receiver model's sources (no I/O, no option parsing), shared by rxsim_lib and the fuzz build,
# which compiles them in directly because the program folders are not part of it.
set(RXSIM_MODEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/sim_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/motion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sky.cpp
  ${CMAKE_CURRENT_LIST_DIR}/messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_splitter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/receiver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transmitter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replay.cpp
)
