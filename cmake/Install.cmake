# What `cmake --install` puts where a desktop finds it.
include(GNUInstallDirs)
install(FILES ${PROJECT_SOURCE_DIR}/data/tavorin.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/tavorin.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
