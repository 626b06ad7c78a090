# The pseudo-terminal behind a link, which rxsim and qxd serve (included by
# platform/CMakeLists.txt).
target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/linked_pty.cpp)

if(QX_TESTS)
  qx_add_test(linked_pty_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/linked_pty_test.cpp
    LIBS platform)
endif()
