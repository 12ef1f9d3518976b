# The Debian package of the suite (cpack -G DEB, or the target `package`): the programs and
# libraries side by side in /opt/korva as the installer lays them out, menu entries for the
# viewer and the store provider, and a systemd user unit for the headless store provider.
# The installer itself stays out: it installs from a distribution directory, and /opt/korva has
# no compressed files for it to expand.
set(korva_prefix /opt/korva)
set(KORVA_PACKAGED_TARGETS tavion32 nimbre32 morvel32 gravon32 platform ostrel32 fendra32 calder32)
install(TARGETS tavion32 nimbre32 RUNTIME DESTINATION ${korva_prefix})
install(TARGETS morvel32 gravon32 platform ostrel32 fendra32 calder32
    LIBRARY DESTINATION ${korva_prefix} NAMELINK_SKIP)
install(FILES ${KORVA_BIN_DIR}/tavion32.html ${KORVA_BIN_DIR}/nimbre32.html
    DESTINATION ${korva_prefix})
install(FILES
    ${CMAKE_CURRENT_SOURCE_DIR}/packaging/korva-tavion.desktop
    ${CMAKE_CURRENT_SOURCE_DIR}/packaging/korva-nimbre.desktop
    DESTINATION /usr/share/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/nimbre32.service
    DESTINATION /usr/lib/systemd/user)
set(korva_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
execute_process(COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog
    OUTPUT_FILE ${korva_changelog})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/copyright ${korva_changelog}
    DESTINATION /usr/share/doc/korva)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/lintian-overrides
    DESTINATION /usr/share/lintian/overrides RENAME korva)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korva)
set(CPACK_PACKAGE_VENDOR "Korva")
set(CPACK_PACKAGE_CONTACT "Korva developers <korva@korva.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DICOM image viewer, store provider and libraries")
set(CPACK_PACKAGE_DESCRIPTION
    "Views DICOM images, browses disks and DICOMDIR media, queries and retrieves\n from archives, sends and receives images, exports pictures and movies.")
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The help pages open in the desktop's browser through xdg-open.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
# The install and package targets do not build the whole tree with its tests and fuzzers
# first (CMAKE_SKIP_INSTALL_ALL_DEPENDENCY): cpack builds only what the package holds.
string(JOIN " " korva_packaged_list ${KORVA_PACKAGED_TARGETS})
set(CPACK_INSTALL_COMMANDS
    "${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${korva_packaged_list}")
include(CPack)
