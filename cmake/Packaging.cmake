# Debian package with both programs, the desktop entry and the icon:
#   cmake --preset release && cmake --build --preset release && cd build/release && cpack -G DEB
include(GNUInstallDirs)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/monitor-catracas.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/src/resources/icons/logo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME monitor-catracas.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME monitor-catracas)
set(CPACK_PACKAGE_VENDOR "Quorvane")
set(CPACK_PACKAGE_CONTACT "Quorvane <suporte@quorvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Monitor de Catracas: logs e gerência das catracas de um gerente Zelvora")
set(CPACK_PACKAGE_DESCRIPTION "Console do operador para gerentes de catracas Zelvora na rede \
local, com o gerente simulado zelvora-manager-sim para demonstração e testes.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the SQLite driver plugin, the OpenSSL
# library behind Qt's TLS backend and Qt's own catalogues (its dialogs in Portuguese).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libssl3, qt6-translations-l10n")
include(CPack)
