# What lets qxd feed chronyd: a drop-in for chrony.service that gives chronyd's refclock socket
# to group qxd (made by qxd's sysusers.d entry) once chronyd has made it (included by
# packaging/CMakeLists.txt).
install(FILES ${CMAKE_CURRENT_LIST_DIR}/service/chrony-qx770.conf
        DESTINATION lib/systemd/system/chrony.service.d RENAME qx770.conf)
