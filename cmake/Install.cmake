# What `cmake --install` puts where a desktop finds it. The program itself is
# installed by src/app (install(TARGETS tavorin)).
include(GNUInstallDirs)
install(FILES ${PROJECT_SOURCE_DIR}/data/tavorin.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/tavorin.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# Bitmap icons for panels and menus that do not draw SVG.
foreach(size 64 128)
  install(FILES ${PROJECT_SOURCE_DIR}/data/tavorin-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME tavorin.png)
endforeach()
# The user guide, already converted to CP932 beside the built program. An
# installed program keeps its files in the user's data directory, so the help
# command also looks in ../share/tavorin/ from the executable.
install(FILES ${PROJECT_BINARY_DIR}/Readme.TXT
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tavorin)
