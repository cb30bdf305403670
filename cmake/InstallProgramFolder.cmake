# Runs inside cmake --install, after the files are in place (CMAKE_INSTALL_PREFIX is the prefix
# of this install, --prefix included): the unit file with the folder's real path, and what the
# folder lacks to start with the demo configuration.
if(IS_ABSOLUTE "${VORN_INSTALL_DIR}")
    set(_prog "${VORN_INSTALL_DIR}")
else()
    set(_prog "${CMAKE_INSTALL_PREFIX}/${VORN_INSTALL_DIR}")
endif()
set(_dest "$ENV{DESTDIR}${_prog}")

set(VORN_PROGRAM_DIR "${_prog}")
configure_file("${VORN_UNIT_TEMPLATE}" "${_dest}/vornserver.service" @ONLY)
message(STATUS "Installing: ${_dest}/vornserver.service")

# Other accounts have no business in the program folder (passwords, personal data).
file(CHMOD "${_dest}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)

foreach(_f VornSERVER_ZIRA.ini VornSERVER_ZIRA_shares.ini)
    if(NOT EXISTS "${_dest}/${_f}")
        file(COPY "${_dest}/sample/${_f}" DESTINATION "${_dest}")
        message(STATUS "Installing: ${_dest}/${_f} (demo)")
    endif()
endforeach()
foreach(_d intake/qmz_ftp/tracking vorn/qmz_ftp job/Produzione_DaStampare bak prod i40)
    file(MAKE_DIRECTORY "${_dest}/shares/${_d}")
endforeach()
file(MAKE_DIRECTORY "${_dest}/____db")

# The production database and the destination-basin table, empty, from the shipped schemas.
find_program(_sqlite3 sqlite3)
foreach(_pair "VornSERVER_ZIRA.mdb|production_db.sql" "____db/OXEL_PT_BaciniDestinazione.mdb|bacini.sql")
    string(REPLACE "|" ";" _pair "${_pair}")
    list(GET _pair 0 _db)
    list(GET _pair 1 _schema)
    if(EXISTS "${_dest}/${_db}")
        continue()
    endif()
    if(NOT _sqlite3)
        message(FATAL_ERROR "sqlite3 is needed to make ${_db} (apt-get install sqlite3)")
    endif()
    execute_process(COMMAND "${_sqlite3}" "${_dest}/${_db}" ".read ${_dest}/schema/${_schema}"
                    RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "sqlite3 could not make ${_db} from ${_schema}")
    endif()
    file(CHMOD "${_dest}/${_db}" PERMISSIONS OWNER_READ OWNER_WRITE)
    message(STATUS "Installing: ${_dest}/${_db} (empty)")
endforeach()
