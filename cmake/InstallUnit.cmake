# The component "service": the systemd unit as a copy (root's, 0644) in the system's unit folder,
# so that the account the server runs as cannot change what systemd starts.
include("${CMAKE_CURRENT_LIST_DIR}/VornUnit.cmake")
vorn_write_unit("$ENV{DESTDIR}${VORN_UNIT_DIR}/vornserver.service")
message(STATUS "Then: systemctl daemon-reload && systemctl enable --now vornserver")
