# How a program is released: installed into bin/, with its man page (section 1, written in scdoc
# as man/NAME.1.scd, built by the build and installed gzipped into share/man/man1/), and named in
# the global property QX_INSTALLED_PROGRAMS, which the release tests (tests/release) walk.
# `make install` (cmake --install, PREFIX and DESTDIR) and the package (cmake/QxPackage.cmake)
# install exactly these rules and those of packaging/ (the documents, the install record that
# `make uninstall` reads).
find_program(QX_SCDOC scdoc)
if(NOT QX_SCDOC)
  message(FATAL_ERROR "scdoc is needed to build the man pages: run scripts/deps")
endif()
find_program(QX_GZIP gzip REQUIRED)

set(QX_PACKAGE_MAINTAINER "QX-770 host tools developers <qx770-tools@example.org>"
    CACHE STRING "Maintainer named in the Debian package and its changelog")

set(QX_MAN_BUILD_DIR ${CMAKE_BINARY_DIR}/man)
set(QX_DOC_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/doc/${QX_PACKAGE_NAME})

# qx_install_program(NAME [SOURCES file ...]): NAME is an executable target; SOURCES are added
# to it (the file that answers its --help and --version, when the program's own folder is not
# the place for it), and it links qx_cli for the version.
function(qx_install_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  if(NOT TARGET ${name})
    message(FATAL_ERROR "qx_install_program: no program ${name} in this build")
  endif()
  if(ARG_SOURCES)
    target_sources(${name} PRIVATE ${ARG_SOURCES})
  endif()
  target_link_libraries(${name} PRIVATE qx_cli)
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  set(source ${CMAKE_SOURCE_DIR}/man/${name}.1.scd)
  set(page ${QX_MAN_BUILD_DIR}/${name}.1)
  add_custom_command(
    OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -DSCDOC=${QX_SCDOC} -DGZIP=${QX_GZIP} -DSOURCE=${source}
            -DPAGE=${page} -DPACKAGE=${QX_PACKAGE_NAME} -DVERSION=${PROJECT_VERSION}
            -P ${CMAKE_SOURCE_DIR}/cmake/build_manpage.cmake
    DEPENDS ${source} ${CMAKE_SOURCE_DIR}/cmake/build_manpage.cmake
    COMMENT "Man page ${name}(1)"
    VERBATIM)
  add_custom_target(${name}_man ALL DEPENDS ${page} ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  set_property(GLOBAL APPEND PROPERTY QX_INSTALLED_PROGRAMS ${name})
endfunction()
