# `cmake --install` lays the client out as it runs from the build tree: the executable with its
# assets beside it (<prefix>/lib/velka/velka, <prefix>/lib/velka/data/resources/assets/...,
# where Paths::assets() finds them from the executable's own folder), a `velka` link on the
# PATH, and on Linux the desktop entry, the icon in the hicolor theme and the AppStream file.
# CPack makes a .deb of it (scripts/package).

set(VELKA_INSTALL_DIR lib/velka)

# Modes are set here, not taken from the build: folders 0755, files 0644, programs 0755, whatever
# the umask of the checkout and the build (configure_file and file(COPY) pass a group-writable
# source's mode on to the build tree). This holds for `cmake --install` and for the package.
set(_velka_dir_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${_velka_dir_mode})
install(TARGETS velka RUNTIME DESTINATION ${VELKA_INSTALL_DIR})

# The assets as the build laid them out. The stand-in core of the tests is never shipped: only
# a real core given with VELKA_CORE_EXECUTABLE goes to assets/bin.
install(DIRECTORY ${VELKA_ASSETS_DIR}/ DESTINATION ${VELKA_INSTALL_DIR}/data/resources/assets
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ DIRECTORY_PERMISSIONS ${_velka_dir_mode}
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

  # The tunnel service, which runs the core as root for the client: its program beside the
  # client's (it finds the core and the rule sets as the client does), its systemd unit, its
  # name on the system bus and the polkit action that says who may connect.
  install(TARGETS velka-tunnel RUNTIME DESTINATION ${VELKA_INSTALL_DIR})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/velka-tunnel.service DESTINATION lib/systemd/system)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/net.velka.Tunnel.conf DESTINATION share/dbus-1/system.d)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/net.velka.tunnel.policy DESTINATION share/polkit-1/actions)

  # The manual page, and the copyright file and changelog that a Debian package carries in its
  # documentation folder; compressed as Debian wants them (gzip -9, no name or time stamp, so
  # that the same sources give the same bytes).
  find_program(VELKA_GZIP gzip REQUIRED)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/velka.1 ${CMAKE_BINARY_DIR}/packaging/velka.1 @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/changelog ${CMAKE_BINARY_DIR}/packaging/changelog.Debian COPYONLY)
  foreach(_doc velka.1 changelog.Debian)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${_doc}.gz
      COMMAND ${VELKA_GZIP} -9nkf ${CMAKE_BINARY_DIR}/packaging/${_doc}
      DEPENDS ${CMAKE_BINARY_DIR}/packaging/${_doc} VERBATIM)
  endforeach()
  add_custom_target(velka_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/velka.1.gz ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/velka.1.gz DESTINATION share/man/man1)

  # Our own files and the flags are covered by packaging/debian/copyright; a core given by the
  # packager comes with its own terms, in DEP-5 paragraphs that are appended.
  set(VELKA_CORE_COPYRIGHT "" CACHE FILEPATH
    "DEP-5 paragraphs (Files:, Copyright:, License:) for the core and rule sets the package ships")
  file(READ ${CMAKE_SOURCE_DIR}/packaging/debian/copyright _copyright)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/debian/copyright)
  if(VELKA_CORE_COPYRIGHT)
    file(READ ${VELKA_CORE_COPYRIGHT} _core_copyright)
    string(STRIP "${_core_copyright}" _core_copyright)
    string(APPEND _copyright "\n${_core_copyright}\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VELKA_CORE_COPYRIGHT})
  elseif(VELKA_CORE_EXECUTABLE)
    message(WARNING "The package's copyright file does not cover the core given: "
      "name its terms with -DVELKA_CORE_COPYRIGHT=<file of DEP-5 paragraphs>")
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/packaging/copyright "${_copyright}")
  install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
    DESTINATION share/doc/velka)
  # geosite-cn.srs made from the full list of China's domains carries that list's licence
  # (assets/CMakeLists.txt keeps it as packaging/geosite-cn-LICENSE).
  if(VELKA_GEOSITE_CN_LICENSE)
    install(FILES ${VELKA_GEOSITE_CN_LICENSE} DESTINATION share/doc/velka)
  endif()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velka)
set(CPACK_PACKAGE_VENDOR Velka)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client of the Velka VPN service")
# Debian shows the description as it stands: lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "\
It signs the computer in to the service on its own, lists the service's
locations and connects through the chosen one in smart or global mode; a
system service runs the tunnel core for the signed-in user.

It also keeps the account: sign-in and sign-up, the account's devices, plans
paid in the browser, messages, invitations with a QR code, logs and problem
reports, in English and Simplified Chinese.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VELKA_WEB_SITE}")
set(CPACK_PACKAGE_CONTACT "Velka <support@velka.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# The package's revision comes from the latest entry of its changelog, whose upstream version
# must be the project's: a new version needs a new entry.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/debian/changelog _changelog_top LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/debian/changelog)
string(REPLACE "." "\\." _version_pattern "${PROJECT_VERSION}")
if(NOT _changelog_top MATCHES "^velka \\(${_version_pattern}-([0-9][A-Za-z0-9.+~]*)\\) ")
  message(FATAL_ERROR "packaging/debian/changelog: its latest entry (${_changelog_top}) is not one for version ${PROJECT_VERSION}")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_1})
# Dependencies from the shared libraries the executables link (dpkg-shlibdeps), and what the
# tunnel service needs: the system bus, and polkit to say who may connect. The maintainer
# scripts enable, start and stop the service (packaging/debian/).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "default-dbus-system-bus | dbus-system-bus, polkitd")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/debian/postinst ${CMAKE_SOURCE_DIR}/packaging/debian/prerm
  ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The Chinese interface needs a CJK font; the tunnel needs the core, which the package holds
# only when the packager gives it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-wqy-microhei")
set(CPACK_STRIP_FILES ON)
include(CPack)
