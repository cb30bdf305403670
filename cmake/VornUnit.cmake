# Shared by the install scripts: the program folder of this install (CMAKE_INSTALL_PREFIX is the
# prefix of the install, --prefix included), the service account (VORN_SERVICE_USER in the
# environment of cmake --install, else the configured one) and the unit written for them.
if(IS_ABSOLUTE "${VORN_INSTALL_DIR}")
    set(VORN_PROGRAM_DIR "${VORN_INSTALL_DIR}")
else()
    set(VORN_PROGRAM_DIR "${CMAKE_INSTALL_PREFIX}/${VORN_INSTALL_DIR}")
endif()
if(DEFINED ENV{VORN_SERVICE_USER} AND NOT "$ENV{VORN_SERVICE_USER}" STREQUAL "")
    set(VORN_SERVICE_USER "$ENV{VORN_SERVICE_USER}")
endif()

# The unit file for this program folder and account, into the given file.
function(vorn_write_unit file)
    set(VORN_UNIT_SHARE_PATHS "")
    foreach(_share IN LISTS VORN_SHARE_DIRS)
        # "-": a share that is not mounted does not keep the unit from starting; the server
        # itself says that a share is unreachable.
        string(APPEND VORN_UNIT_SHARE_PATHS " -${_share}")
    endforeach()
    configure_file("${VORN_UNIT_TEMPLATE}" "${file}" @ONLY)
    file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    message(STATUS "Installing: ${file}")
endfunction()
