# Debian packages, made by `bash scripts/package.sh`: `updatedeck` holds the two programs and
# their shipped files; `updatedeck-simulators` the stand-ins for the services, the scanner and
# the card. Nothing else of the build (tests, benchmarks) has an install rule.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME updatedeck)
set(CPACK_PACKAGE_VENDOR "The UpdateDeck developers")
set(CPACK_PACKAGE_CONTACT "UpdateDeck developers <updatedeck@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL updatedeck simulators)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_UPDATEDECK_PACKAGE_NAME updatedeck)
set(CPACK_COMPONENT_UPDATEDECK_DESCRIPTION
    "Updater of a handheld car-diagnostic scanner\n\
Signs in with the scanner's serial number, lists the software offered for it and installs\n\
it onto the scanner's TF card or onto the connected scanner over USB. Comes with a\n\
desktop program and a headless front-end, and a udev rule that opens the scanner's port\n\
to the user at the seat.")
# Qt's own buttons and menus in the interface language.
set(CPACK_DEBIAN_UPDATEDECK_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_UPDATEDECK_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/postinst ${PROJECT_SOURCE_DIR}/packaging/postrm)

set(CPACK_DEBIAN_SIMULATORS_PACKAGE_NAME updatedeck-simulators)
set(CPACK_COMPONENT_SIMULATORS_DESCRIPTION
    "Simulators for UpdateDeck\n\
Stand-ins for the maker's services, the scanner and its TF card, for trying UpdateDeck\n\
without them.")

include(CPack)
