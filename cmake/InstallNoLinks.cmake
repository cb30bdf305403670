# Runs first in cmake --install, before anything is written, and again before the program
# folder's data are made: the service account writes in the program folder, so every name the
# install writes, makes or gives away there is refused when it is a link (a link the account
# planted would have root write, create or chown wherever it points).
include("${CMAKE_CURRENT_LIST_DIR}/VornUnit.cmake")
if(NOT DEFINED VORN_LINKS_STAGE)
    set(VORN_LINKS_STAGE "before it has written anything")
endif()
set(_dest "$ENV{DESTDIR}${VORN_PROGRAM_DIR}")

# The names below the program folder that the install writes (root's) or makes and gives to
# the account (the data), the share folders with every folder above them.
set(VORN_ROOT_NAMES vornserver vornserver-run vornserver.service schema schema/bacini.sql
    schema/production_db.sql docs docs/settings.md sample sample/VornSERVER_ZIRA.ini
    sample/VornSERVER_ZIRA_shares.ini)
set(VORN_SHARE_NAMES intake/qmz_ftp/tracking vorn/qmz_ftp job/Produzione_DaStampare bak prod i40)
set(VORN_DATA_NAMES VornSERVER_ZIRA.ini VornSERVER_ZIRA_shares.ini VornSERVER_ZIRA.mdb ____db
    ____db/OXEL_PT_BaciniDestinazione.mdb temp shares)
foreach(_share IN LISTS VORN_SHARE_NAMES)
    set(_path "shares")
    string(REPLACE "/" ";" _parts "${_share}")
    foreach(_part IN LISTS _parts)
        string(APPEND _path "/${_part}")
        list(APPEND VORN_DATA_NAMES "${_path}")
    endforeach()
endforeach()
list(REMOVE_DUPLICATES VORN_DATA_NAMES)
# What the server made there before (a reinstall over a running site): the pools, the daily
# logs, the known hosts.
file(GLOB VORN_MADE_NAMES RELATIVE "${_dest}" LIST_DIRECTORIES true "${_dest}/____trk_*"
     "${_dest}/*.log" "${_dest}/VornSERVER_ZIRA_known_hosts")

if(IS_SYMLINK "${_dest}")
    message(FATAL_ERROR "${_dest} is a link: the program folder must be a folder of its own")
endif()
foreach(_name IN LISTS VORN_ROOT_NAMES VORN_DATA_NAMES VORN_MADE_NAMES)
    if(IS_SYMLINK "${_dest}/${_name}")
        file(READ_SYMLINK "${_dest}/${_name}" _target)
        message(FATAL_ERROR "${_dest}/${_name} is a link (to ${_target}): the install writes "
                            "nothing through a link in the program folder and stops here, "
                            "${VORN_LINKS_STAGE}. Remove the link (and see who made it), then "
                            "install again.")
    endif()
endforeach()
