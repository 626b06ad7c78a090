# `make package`: one Debian package of everything `make install` installs, under /usr. The
# run-time dependencies (ncursesw, the C++ runtime) are found by dpkg-shlibdeps from the
# programs themselves; the binaries are stripped, as Debian wants them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${QX_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "host tools for the QX-770 GPS receiver board")
# The long description: lines of at most 79 characters, as Debian wants them.
set(CPACK_PACKAGE_DESCRIPTION
    "Programs for the QX-770, a ten-channel GPS receiver board that talks to a host
over an RS-232 serial line in a framed binary protocol.
 datadisp: full-screen terminal monitor (live fix, time, DOPs, channel
   tracking, raw traffic, data and raw logs, setup editor, commands, almanac
   pages, satellite visibility schedule).
 cdu: line console that sends every receiver command and shows every received
   frame in hexadecimal, optionally logging it to a file.
 rawconv: turns a raw log into a report table and a position, velocity and
   time table.
 rawarch: summarises many raw logs (times, fixes, gaps, damage) and archives
   their positions in GeoPackage files that GIS tools and databases open.
 rawplot: draws a raw log as one page of pictures (ground track, sky tracks,
   altitude, satellites and DOP, signal by channel, error estimate).
 qxd: the receiver's daemon (a systemd service, not enabled): owns the
   serial line and shares it: NMEA 0183 on a pseudo-terminal for gpsd, the
   raw line on another for datadisp and cdu, and a raw log of every day.
 rxsim: receiver simulator and raw-log replayer on a pseudo-terminal, for
   trying the tools without the hardware.")
set(CPACK_PACKAGE_CONTACT ${QX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
# qxd's service: the defaults file is the administrator's (a conffile), the user is made when
# the package is configured; the service is not enabled.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/service/conffiles
    ${CMAKE_SOURCE_DIR}/packaging/service/postinst ${CMAKE_SOURCE_DIR}/packaging/service/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
