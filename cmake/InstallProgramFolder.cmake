# Runs inside cmake --install, after the files are in place: the unit file with the folder's real
# path (for reference; the component "service" installs the one systemd loads), what the folder
# lacks to start with the demo configuration, and the owners.
include("${CMAKE_CURRENT_LIST_DIR}/VornUnit.cmake")
set(_dest "$ENV{DESTDIR}${VORN_PROGRAM_DIR}")
vorn_write_unit("${_dest}/vornserver.service")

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
file(MAKE_DIRECTORY "${_dest}/____db" "${_dest}/temp")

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

# The owners. Root's: the program, its runner, the unit's copy, the schemas and the references;
# the account's: the data. The folder itself is root's with the account's group and the sticky
# bit, so the account makes its logs and scratch files there but cannot rename or remove a file
# it does not own (the program among them).
execute_process(COMMAND id -u OUTPUT_VARIABLE _uid OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND id -u "${VORN_SERVICE_USER}" RESULT_VARIABLE _no_account
                OUTPUT_QUIET ERROR_QUIET)
if(NOT _uid STREQUAL "0")
    message(STATUS "Not root: ${_dest} stays the installing account's")
elseif(_no_account)
    message(WARNING "The account ${VORN_SERVICE_USER} does not exist: ${_dest} stays root's "
                    "(useradd --system --home ${VORN_PROGRAM_DIR} --shell /usr/sbin/nologin "
                    "${VORN_SERVICE_USER}, then install again)")
else()
    set(_data VornSERVER_ZIRA.ini VornSERVER_ZIRA_shares.ini VornSERVER_ZIRA.mdb ____db temp
              shares)
    # The pools and what the server made there before (a reinstall over a running site).
    file(GLOB _made RELATIVE "${_dest}" "${_dest}/____trk_*" "${_dest}/*.log"
         "${_dest}/VornSERVER_ZIRA_known_hosts")
    list(APPEND _data ${_made})
    foreach(_f IN LISTS _data)
        if(EXISTS "${_dest}/${_f}")
            execute_process(COMMAND chown -R "${VORN_SERVICE_USER}:" "${_dest}/${_f}"
                            RESULT_VARIABLE _rc)
            if(NOT _rc EQUAL 0)
                message(FATAL_ERROR "chown ${VORN_SERVICE_USER} ${_dest}/${_f} failed")
            endif()
        endif()
    endforeach()
    foreach(_f vornserver vornserver-run vornserver.service schema docs sample)
        execute_process(COMMAND chown -R root:root "${_dest}/${_f}")
    endforeach()
    execute_process(COMMAND id -gn "${VORN_SERVICE_USER}" OUTPUT_VARIABLE _group
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND chown "root:${_group}" "${_dest}" RESULT_VARIABLE _rc)
    execute_process(COMMAND chmod 1770 "${_dest}" RESULT_VARIABLE _rc2)
    if(NOT _rc EQUAL 0 OR NOT _rc2 EQUAL 0)
        message(FATAL_ERROR "could not give ${_dest} to root:${_group} (1770)")
    endif()
    message(STATUS "Owners: program root's, data ${VORN_SERVICE_USER}'s (${_dest})")
endif()
