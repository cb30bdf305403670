# cmake --install: one program folder (the folder of the executable is the program folder),
# VORN_INSTALL_DIR below the prefix unless absolute, holding the program, its runner, the shipped
# schemas, the settings reference, the systemd unit, and, where the folder has none yet, the demo
# INI, the sample share table with its share folders and the two SQLite tables start-up needs.
# A site's own INI, share table and databases are never overwritten, and nothing is written
# through a link in the program folder: a link at any name the install writes there stops it. The program folder is
# closed to other accounts, the INI and the databases that the install makes 0600: they hold
# passwords and recipients' names and addresses.
#
# Run as root with the service account present (VORN_SERVICE_USER, or the same variable in the
# environment of cmake --install), the install gives the account its data alone: the INI, the
# share table, the databases, the pools, the shares and the scratch folder. The program, its
# runner, the schemas and the references stay root's, and the folder (root, the account's
# group, 1770) lets the account create its files but not rename or replace root's.
#
# The component "service" (cmake --install build --prefix P --component service, with the same
# prefix) installs the systemd unit as a copy into VORN_UNIT_DIR; a plain install leaves the
# system's unit folder alone.
set(VORN_INSTALL_DIR "vornserver" CACHE STRING "Program folder, below the install prefix unless absolute")
set(VORN_SERVICE_USER "vorn" CACHE STRING "Account the systemd unit runs the server as")
set(VORN_UNIT_DIR "/etc/systemd/system" CACHE STRING "Folder the component service installs the unit into")
set(VORN_SHARE_DIRS "" CACHE STRING
    "Local folders of shares outside the program folder that the unit lets the server write (a list)")

set(_vorn_install_vars "
    set(VORN_INSTALL_DIR \"${VORN_INSTALL_DIR}\")
    set(VORN_SERVICE_USER \"${VORN_SERVICE_USER}\")
    set(VORN_UNIT_DIR \"${VORN_UNIT_DIR}\")
    set(VORN_SHARE_DIRS \"${VORN_SHARE_DIRS}\")
    set(VORN_UNIT_TEMPLATE \"${PROJECT_SOURCE_DIR}/app/vornserver.service.in\")
")
# First, before anything is written: no name the install writes in the program folder is a link.
install(CODE "${_vorn_install_vars}")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallNoLinks.cmake)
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

install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallProgramFolder.cmake)
install(CODE "${_vorn_install_vars}" COMPONENT service EXCLUDE_FROM_ALL)
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallUnit.cmake COMPONENT service EXCLUDE_FROM_ALL)
