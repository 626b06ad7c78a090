# The web view of qxd: its HTTP server, the state it serves and the page's files, built into the
# library by web/embed.cmake.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(MICROHTTPD REQUIRED IMPORTED_TARGET libmicrohttpd)
find_package(nlohmann_json 3 REQUIRED)

set(QXD_WEB_DIR ${CMAKE_CURRENT_LIST_DIR}/web)
set(QXD_WEB_ASSETS
  "/|index.html" "/app.js|app.js" "/app.css|app.css" "/favicon.svg|favicon.svg")
set(QXD_WEB_FILES ${QXD_WEB_DIR}/index.html ${QXD_WEB_DIR}/app.js ${QXD_WEB_DIR}/app.css
    ${QXD_WEB_DIR}/favicon.svg)
set(QXD_WEB_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/web_assets.cpp)
add_custom_command(
  OUTPUT ${QXD_WEB_GENERATED}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${QXD_WEB_GENERATED} -DSOURCE_DIR=${QXD_WEB_DIR}
          "-DASSETS=${QXD_WEB_ASSETS}" -P ${QXD_WEB_DIR}/embed.cmake
  DEPENDS ${QXD_WEB_FILES} ${QXD_WEB_DIR}/embed.cmake
  COMMENT "Building the web page into qxd"
  VERBATIM)

add_library(qxd_web
  ${CMAKE_CURRENT_LIST_DIR}/web_feed.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_server.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_output.cpp
  ${QXD_WEB_GENERATED})
target_include_directories(qxd_web PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(qxd_web PUBLIC epoch nlohmann_json::nlohmann_json
                      PRIVATE PkgConfig::MICROHTTPD Threads::Threads)
qx_set_options(qxd_web)

if(QX_TESTS)
  qx_add_test(qxd_web_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/tests/web_state_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/web_server_test.cpp
    LIBS qxd_web)
  target_include_directories(qxd_web_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests)
endif()

if(QX_TESTS)
  # The built qxd with rxsim as its receiver, over HTTP.
  qx_add_test(qxd_web_run_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/web_run_test.cpp LIBS qxd_web)
  target_include_directories(qxd_web_run_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests
                             ${CMAKE_SOURCE_DIR}/platform/tests)
  target_compile_definitions(qxd_web_run_test PRIVATE QXD_BINARY="$<TARGET_FILE:qxd>"
                             RXSIM_BINARY="$<TARGET_FILE:rxsim>")
  add_dependencies(qxd_web_run_test qxd rxsim)
endif()

if(QX_TESTS)
  # The page in a real browser (chromium with puppeteer-core) and /metrics through a Prometheus
  # text parser: their npm packages come from scripts/deps --test, so this runs with the
  # end-to-end tests.
  find_program(QX_NODE node)
  if(QX_NODE)
    add_test(NAME qxd_web_browser
             COMMAND ${QX_NODE} --test --test-reporter=tap
                     ${CMAKE_CURRENT_LIST_DIR}/tests/browser/web_view.test.mjs)
    set_tests_properties(qxd_web_browser PROPERTIES LABELS e2e TIMEOUT 240
      ENVIRONMENT "QXD=$<TARGET_FILE:qxd>;RXSIM=$<TARGET_FILE:rxsim>;QX_NODE_MODULES=${CMAKE_BINARY_DIR}/node-test/node_modules;QX_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output/qxd-web")
  endif()
endif()
