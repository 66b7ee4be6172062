# The text tables: Qt Linguist files with the keys as ids, compiled by lrelease at build time and
# embedded under ":/l10n" (velka_en.qm, velka_cn.qm). The sources of l10n/ are already part of
# velka_base. `ninja update_translations` refreshes the .ts files from the //% texts of texts.cpp.
qt_add_translations(velka_base
  TS_FILES
    ${CMAKE_CURRENT_SOURCE_DIR}/base/l10n/velka_en.ts
    ${CMAKE_CURRENT_SOURCE_DIR}/base/l10n/velka_cn.ts
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/base/l10n/texts.cpp
  RESOURCE_PREFIX /l10n
  LUPDATE_OPTIONS -locations none
  LRELEASE_OPTIONS -idbased)
