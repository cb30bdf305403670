# Runs inside cmake --install, after the files are in place: the unit file with the folder's real
# path (for reference; the component "service" installs the one systemd loads), what the folder
# lacks to start with the demo configuration, and the owners.
#
# The account writes in the program folder, so nothing here follows a link there: every name is
# checked first (InstallNoLinks.cmake), and what could be swapped for a link afterwards is never
# written through by root. Run as root for the account, the data are made as the account
# (folders, databases) or made in a folder only root reaches and renamed into place (the INI
# copies, which the account cannot read at their source); a rename replaces a name, it never
# writes through it.
set(VORN_LINKS_STAGE "with the program's files written but none of its data")
include("${CMAKE_CURRENT_LIST_DIR}/InstallNoLinks.cmake")
vorn_write_unit("${_dest}/vornserver.service")

# Whether the data are made as the service account: run as root with the account present.
execute_process(COMMAND id -u OUTPUT_VARIABLE _uid OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND id -u "${VORN_SERVICE_USER}" RESULT_VARIABLE _no_account
                OUTPUT_QUIET ERROR_QUIET)
set(_as_account FALSE)
if(NOT _uid STREQUAL "0")
    message(STATUS "Not root: ${_dest} stays the installing account's")
elseif(_no_account)
    message(WARNING "The account ${VORN_SERVICE_USER} does not exist: ${_dest} stays root's "
                    "(useradd --system --home ${VORN_PROGRAM_DIR} --shell /usr/sbin/nologin "
                    "${VORN_SERVICE_USER}, then install again)")
else()
    set(_as_account TRUE)
    execute_process(COMMAND id -gn "${VORN_SERVICE_USER}" OUTPUT_VARIABLE _group
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()

# Runs a command as the owner of the data (the account, else the installing account).
function(vorn_as_data_owner)
    if(_as_account)
        set(_argv setpriv "--reuid=${VORN_SERVICE_USER}" "--regid=${_group}" --init-groups --
                  ${ARGN})
    else()
        set(_argv ${ARGN})
    endif()
    execute_process(COMMAND ${_argv} RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
        list(JOIN ARGN " " _shown)
        message(FATAL_ERROR "${_shown} failed (as ${VORN_SERVICE_USER}: ${_as_account})")
    endif()
endfunction()

# The folder itself is root's with the account's group and the sticky bit, so the account makes
# its logs and scratch files there but cannot rename or remove a file it does not own (the
# program among them). Others have no business there (passwords, personal data).
if(_as_account)
    execute_process(COMMAND chown "root:${_group}" "${_dest}" RESULT_VARIABLE _rc)
    execute_process(COMMAND chmod 1770 "${_dest}" RESULT_VARIABLE _rc2)
    if(NOT _rc EQUAL 0 OR NOT _rc2 EQUAL 0)
        message(FATAL_ERROR "could not give ${_dest} to root:${_group} (1770)")
    endif()
else()
    file(CHMOD "${_dest}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE)
endif()

# The demo INI and share table where the site has none, through a scratch folder of root's
# alone: the copy is given to the data's owner there, then takes its name (never replacing one).
string(RANDOM LENGTH 12 _nonce)
set(_scratch "${_dest}/.install-${_nonce}")
if(EXISTS "${_scratch}" OR IS_SYMLINK "${_scratch}")
    message(FATAL_ERROR "${_scratch} is there already: install again")
endif()
file(MAKE_DIRECTORY "${_scratch}")
file(CHMOD "${_scratch}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
foreach(_f VornSERVER_ZIRA.ini VornSERVER_ZIRA_shares.ini)
    if(EXISTS "${_dest}/${_f}")
        continue()
    endif()
    file(COPY "${_dest}/sample/${_f}" DESTINATION "${_scratch}")
    if(_as_account)
        execute_process(COMMAND chown "${VORN_SERVICE_USER}:${_group}" "${_scratch}/${_f}")
    endif()
    file(RENAME "${_scratch}/${_f}" "${_dest}/${_f}" RESULT _rc NO_REPLACE)
    if(_rc STREQUAL "0")
        message(STATUS "Installing: ${_dest}/${_f} (demo)")
    else()
        message(WARNING "${_dest}/${_f} appeared during the install: left as it is")
    endif()
endforeach()
file(REMOVE_RECURSE "${_scratch}")

# The data folders, made by their owner.
set(_folders "${_dest}/____db" "${_dest}/temp")
foreach(_d IN LISTS VORN_SHARE_NAMES)
    list(APPEND _folders "${_dest}/shares/${_d}")
endforeach()
vorn_as_data_owner(mkdir -p ${_folders})

# The production database and the destination-basin table, empty, from the shipped schemas,
# made by their owner (the schemas are readable by the account's group).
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
    # The database is its owner's alone from its first byte.
    vorn_as_data_owner(sh -c "umask 077 && exec \"$0\" \"$1\" \"$2\"" "${_sqlite3}"
                       "${_dest}/${_db}" ".read ${_dest}/schema/${_schema}")
    message(STATUS "Installing: ${_dest}/${_db} (empty)")
endforeach()

# The owners. Root's: the program, its runner, the unit's copy, the schemas and the references;
# the account's: the data, and what the server made there before (a reinstall over a site that
# ran the server as another account). chown -h never follows a link: one planted inside a data
# folder is given away itself, not what it points to.
if(_as_account)
    foreach(_f IN LISTS VORN_DATA_NAMES VORN_MADE_NAMES)
        if(EXISTS "${_dest}/${_f}" OR IS_SYMLINK "${_dest}/${_f}")
            execute_process(COMMAND chown -R -h -P "${VORN_SERVICE_USER}:${_group}"
                                    "${_dest}/${_f}" RESULT_VARIABLE _rc)
            if(NOT _rc EQUAL 0)
                message(FATAL_ERROR "chown ${VORN_SERVICE_USER} ${_dest}/${_f} failed")
            endif()
        endif()
    endforeach()
    foreach(_f vornserver vornserver-run vornserver.service schema docs sample)
        execute_process(COMMAND chown -R -h -P root:root "${_dest}/${_f}")
    endforeach()
    message(STATUS "Owners: program root's, data ${VORN_SERVICE_USER}'s (${_dest})")
endif()
