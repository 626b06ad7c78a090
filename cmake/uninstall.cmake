# cmake -DRECORDS=build/install-records -DPREFIX=/usr/local -DPACKAGE=qx770-tools
#       -P uninstall.cmake
# Removes every file that the install into $DESTDIR and the prefix wrote (the environment's
# PREFIX, when set, stands for the configured one, as `make uninstall PREFIX=...` passes it),
# then the package's own folders (share/doc/PACKAGE and those in it, share/PACKAGE) once they
# are empty.
# Folders shared with other software (bin/, share/man/man1/) are never removed.
if(DEFINED ENV{PREFIX} AND NOT "$ENV{PREFIX}" STREQUAL "")
  set(PREFIX "$ENV{PREFIX}")
endif()
set(where "$ENV{DESTDIR}${PREFIX}")
string(MD5 key "${where}")
set(record ${RECORDS}/${key}.txt)
if(NOT EXISTS ${record})
  message(FATAL_ERROR "Nothing to uninstall: this build has not installed into ${where}")
endif()
file(STRINGS ${record} files REGEX "^[^#]")
set(folders)
foreach(file IN LISTS files)
  if(EXISTS ${file} OR IS_SYMLINK ${file})
    message(STATUS "Removing ${file}")
    file(REMOVE ${file})
  endif()
  # The folders between the file and the package's folder (share/doc/PACKAGE/qxd/web ...),
  # and that folder; none when the file is not under one.
  set(chain)
  get_filename_component(folder ${file} DIRECTORY)
  while(NOT folder STREQUAL "/" AND NOT folder STREQUAL "")
    list(APPEND chain ${folder})
    get_filename_component(folder_name ${folder} NAME)
    if(folder_name STREQUAL PACKAGE)
      list(APPEND folders ${chain})
      break()
    endif()
    get_filename_component(folder ${folder} DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES folders)
# The deepest first, so that a folder emptied by the one below it goes too.
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  # rmdir removes a folder only when it is empty: anything else put there stays.
  execute_process(COMMAND rmdir ${folder} ERROR_QUIET)
endforeach()
file(REMOVE ${record})
