# The seed corpus generator (not a fuzz target): receiver frames and logs from the rxsim model,
# host commands from the encoders, "sched.dat" from the sample almanac, "setup.dat" from the
# monitor's format, recipes of the logs. scripts/fuzz-seeds runs it to refresh fuzz/corpus.
include(${CMAKE_SOURCE_DIR}/tools/rxsim/sources.cmake)
add_executable(make_seeds ${CMAKE_CURRENT_LIST_DIR}/make_seeds.cpp ${RXSIM_MODEL_SOURCES})
target_include_directories(make_seeds PRIVATE ${CMAKE_SOURCE_DIR}/tools/rxsim)
target_link_libraries(make_seeds PRIVATE protocol geodesy gpstime almanac platform datadisp_formats)
set_target_properties(make_seeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
