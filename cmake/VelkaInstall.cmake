# `cmake --install` lays the client out as it runs from the build tree: the executable with its
# assets beside it (<prefix>/lib/velka/velka, <prefix>/lib/velka/data/resources/assets/...,
# where Paths::assets() finds them from the executable's own folder), a `velka` link on the
# PATH, and on Linux the desktop entry, the icon in the hicolor theme and the AppStream file.
# CPack makes a .deb of it (scripts/package).

set(VELKA_INSTALL_DIR lib/velka)
install(TARGETS velka RUNTIME DESTINATION ${VELKA_INSTALL_DIR})

# The assets as the build laid them out. The stand-in core of the tests is never shipped: only
# a real core given with VELKA_CORE_EXECUTABLE goes to assets/bin.
install(DIRECTORY ${VELKA_ASSETS_DIR}/ DESTINATION ${VELKA_INSTALL_DIR}/data/resources/assets USE_SOURCE_PERMISSIONS
  REGEX "/bin/velka_core(\\.exe)?$" EXCLUDE)
if(VELKA_CORE_EXECUTABLE)
  install(PROGRAMS ${VELKA_ASSETS_DIR}/bin/velka_core${CMAKE_EXECUTABLE_SUFFIX} DESTINATION ${VELKA_INSTALL_DIR}/data/resources/assets/bin)
endif()

if(UNIX AND NOT APPLE)
  # The link resolves to the real executable, whose folder holds the assets.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
  file(CREATE_LINK ../${VELKA_INSTALL_DIR}/velka ${CMAKE_BINARY_DIR}/packaging/velka SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/velka DESTINATION bin)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/example.velka.Velka.desktop DESTINATION share/applications)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/example.velka.Velka.metainfo.xml ${CMAKE_BINARY_DIR}/packaging/example.velka.Velka.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/example.velka.Velka.metainfo.xml DESTINATION share/metainfo)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/images/ic_launcher.svg DESTINATION share/icons/hicolor/scalable/apps RENAME velka.svg)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velka)
set(CPACK_PACKAGE_VENDOR Velka)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client of the Velka VPN service")
set(CPACK_PACKAGE_DESCRIPTION "Signs the computer in, lists the service's locations and connects through the chosen one; keeps the account, its devices, plans, messages and invitations.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VELKA_WEB_SITE}")
set(CPACK_PACKAGE_CONTACT "Velka <support@velka.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# Dependencies from the shared libraries the executables link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Chinese interface needs a CJK font; the tunnel needs the core, which the package holds
# only when the packager gives it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-wqy-microhei")
set(CPACK_STRIP_FILES ON)
include(CPack)
