# cmake -DSCDOC=... -DGZIP=... -DSOURCE=man/NAME.1.scd -DPAGE=build/man/NAME.1
#       -DPACKAGE=... -DVERSION=... -P build_manpage.cmake
# Puts the package name and version into the page's header (@PACKAGE@, @VERSION@), turns the
# scdoc source into roff (PAGE) and compresses it as Debian wants it (PAGE.gz: gzip -9, no name
# or time stamp inside, so the same source gives the same bytes).
file(READ ${SOURCE} text)
string(CONFIGURE "${text}" text @ONLY)
file(WRITE ${PAGE}.scd "${text}")
execute_process(COMMAND ${SCDOC} INPUT_FILE ${PAGE}.scd OUTPUT_FILE ${PAGE}.tmp
                ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${PAGE}.tmp)
  message(FATAL_ERROR "scdoc could not build ${SOURCE}:\n${errors}")
endif()
file(RENAME ${PAGE}.tmp ${PAGE})
execute_process(COMMAND ${GZIP} -9nc ${PAGE} OUTPUT_FILE ${PAGE}.gz RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip of ${PAGE} failed")
endif()
