# cmake --install: one program folder (the folder of the executable is the program folder),
# VORN_INSTALL_DIR below the prefix unless absolute, holding the program, its runner, the shipped
# schemas, the settings reference, the systemd unit, and, where the folder has none yet, the demo
# INI, the sample share table with its share folders and the two SQLite tables start-up needs.
# A site's own INI, share table and databases are never overwritten. The program folder is
# 0750, the INI and the databases that the install makes 0600: they hold passwords and
# recipients' names and addresses.
set(VORN_INSTALL_DIR "vornserver" CACHE STRING "Program folder, below the install prefix unless absolute")
set(VORN_SERVICE_USER "vorn" CACHE STRING "Account the systemd unit runs the server as")

install(TARGETS vornserver DESTINATION ${VORN_INSTALL_DIR})
# The install takes the settings reference from the build folder: building the program writes
# it too, so a build of the target vornserver alone is enough to install.
add_dependencies(vornserver settings_doc)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/vornserver-run.sh DESTINATION ${VORN_INSTALL_DIR}
        RENAME vornserver-run)
install(FILES ${PROJECT_SOURCE_DIR}/backoffice/schema/bacini.sql
              ${PROJECT_SOURCE_DIR}/backoffice/schema/production_db.sql
        DESTINATION ${VORN_INSTALL_DIR}/schema)
# The INI holds the site's passwords: its owner alone reads it, the sample's copy included.
install(FILES ${PROJECT_SOURCE_DIR}/demo/VornSERVER_ZIRA.ini
        DESTINATION ${VORN_INSTALL_DIR}/sample PERMISSIONS OWNER_READ OWNER_WRITE)
install(FILES ${PROJECT_SOURCE_DIR}/demo/VornSERVER_ZIRA_shares.ini
        DESTINATION ${VORN_INSTALL_DIR}/sample)
install(FILES ${VORN_SETTINGS_DOC} DESTINATION ${VORN_INSTALL_DIR}/docs)

install(CODE "
    set(VORN_INSTALL_DIR \"${VORN_INSTALL_DIR}\")
    set(VORN_SERVICE_USER \"${VORN_SERVICE_USER}\")
    set(VORN_UNIT_TEMPLATE \"${PROJECT_SOURCE_DIR}/app/vornserver.service.in\")
")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallProgramFolder.cmake)
