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

set(QUORVELIN_PACKAGE_MAINTAINER "Quorvelin maintainers <quorvelin@example.org>"
  CACHE STRING "Maintainer named in the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvelin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUORVELIN_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "prices home health episode claims of the 2017 period")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Quorvelin prices home health episode claims of the 2017 payment period: case-mix group\n"
  "and weight, per-line rates, costs and add-ons, outlier, total and a return code with its\n"
  "message. It has a desk program for the terminal and a command that prices files of claims.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Depends is worked out from the shared libraries the program is linked with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
