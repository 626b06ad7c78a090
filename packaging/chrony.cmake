# What lets qxd feed chronyd: a drop-in for chrony.service that gives chronyd's refclock socket
# to group qxd once it is made, and that group with the daemon's user in it (included by
# packaging/CMakeLists.txt).
install(FILES ${CMAKE_CURRENT_LIST_DIR}/service/chrony-qx770.conf
        DESTINATION lib/systemd/system/chrony.service.d RENAME qx770.conf)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/service/qxd-chrony.sysusers
        DESTINATION lib/sysusers.d RENAME qxd-chrony.conf)
