# `make package`: velmora_<version>_<arch>.deb from the install rules (VelmoraInstall.cmake),
# with the dependencies dpkg-shlibdeps finds in the programs and the library.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_CONTACT "${VELMORA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMORA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "assessment sheets of archery athletes
Velmora is the desktop application with which an archery coach keeps the
assessment sheets of the athletes they follow: identity, sports profile and
equipment, 40 items scored from 1 to 5 and drawn as radar charts, and a
development plan. Each sheet renders as an A4 PDF report, and the whole
database moves between machines in an encrypted, authenticated backup file
that opens with a double click. Its texts are Italian.
.
velmora-cli offers the backups, imports and reports to scripts.")

set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The library the programs load from the package's own folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CPACK_PACKAGING_INSTALL_PREFIX}/${VELMORA_PRIVATE_LIBDIR})
# What Qt loads at run time as plug-ins, which dpkg-shlibdeps cannot see in any program: the
# window on X11 and Wayland (qt6-qpa-plugins) and the SVG icons (libqt6svg6). Qt's own dialogs
# speak Italian with its translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

include(CPack)
