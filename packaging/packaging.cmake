# The manual page, the bash completion and the Debian package (`cpack`).

# The manual page is written for scdoc and turned into roff at build time; the version is the
# project's. `man -l <build>/doc/quorvelin.1` shows it from the build tree.
find_program(SCDOC_EXECUTABLE scdoc REQUIRED)
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(QUORVELIN_MANUAL_SOURCE ${CMAKE_BINARY_DIR}/doc/quorvelin.1.scd)
set(QUORVELIN_MANUAL ${CMAKE_BINARY_DIR}/doc/quorvelin.1)
configure_file(${CMAKE_SOURCE_DIR}/doc/quorvelin.1.scd ${QUORVELIN_MANUAL_SOURCE} @ONLY)
add_custom_command(OUTPUT ${QUORVELIN_MANUAL} ${QUORVELIN_MANUAL}.gz
  COMMAND sh -c "'${SCDOC_EXECUTABLE}' < '${QUORVELIN_MANUAL_SOURCE}' > '${QUORVELIN_MANUAL}'"
  COMMAND sh -c "'${GZIP_EXECUTABLE}' -9 -n -c '${QUORVELIN_MANUAL}' > '${QUORVELIN_MANUAL}.gz'"
  DEPENDS ${QUORVELIN_MANUAL_SOURCE}
  COMMENT "Writing the manual page quorvelin(1)"
  VERBATIM)
add_custom_target(quorvelin_manual ALL DEPENDS ${QUORVELIN_MANUAL} ${QUORVELIN_MANUAL}.gz)
install(FILES ${QUORVELIN_MANUAL}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/quorvelin.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME quorvelin)

# What Debian asks of every package: the copyright in its machine-readable form and the
# changelog, compressed under the name a native version (no Debian revision) takes.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(QUORVELIN_CHANGELOG ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${QUORVELIN_CHANGELOG}
  COMMAND sh -c "'${GZIP_EXECUTABLE}' -9 -n -c '${CMAKE_SOURCE_DIR}/packaging/changelog' > '${QUORVELIN_CHANGELOG}'"
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(quorvelin_changelog ALL DEPENDS ${QUORVELIN_CHANGELOG})
install(FILES ${QUORVELIN_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The service unit and its settings belong to the system, so only the package puts them down
# (`cmake --install` to a prefix leaves them out unless asked for the component "service").
install(FILES ${CMAKE_SOURCE_DIR}/packaging/quorvelin.service
  DESTINATION lib/systemd/system COMPONENT service EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/quorvelin.default
  DESTINATION /etc/default RENAME quorvelin COMPONENT service EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/remote.conf
  DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvelin/systemd COMPONENT service EXCLUDE_FROM_ALL)

set(QUORVELIN_PACKAGE_MAINTAINER "Quorvelin maintainers <quorvelin@example.org>"
  CACHE STRING "Maintainer named in the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvelin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUORVELIN_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "prices home health episode claims of the 2017 period")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Quorvelin prices home health episode claims of the 2017 payment period: the\n"
  "case-mix group and weight, the rate, cost and add-on of each revenue line, the\n"
  "outlier, the total and a return code with its message.\n"
  ".\n"
  "It has a desk program for the terminal, batch commands that price and convert\n"
  "files of claims (record, CSV, JSON Lines), and an HTTP service with a desk page\n"
  "in the browser, run by the systemd unit quorvelin.service (not enabled on\n"
  "install).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# One package of every component, the service's among them.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified service)
# Depends is worked out from the shared libraries the program is linked with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Maintainer scripts as Debian's helpers write them for a unit that is not enabled on install.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/packaging/conffiles ${CMAKE_SOURCE_DIR}/packaging/postinst
  ${CMAKE_SOURCE_DIR}/packaging/prerm ${CMAKE_SOURCE_DIR}/packaging/postrm)
include(CPack)
