# `cmake --install` lays the program out as Linux desktop programs are: the programs in bin/, their
# read-only files in share/movira/ (where an installed program looks for them, see ProgramPaths), the
# desktop entry and the icon where desktops find them. Users' settings, database, store folder and logs
# then go to their XDG folders, since bin/ is not theirs to write.
include(GNUInstallDirs)

install(TARGETS movira movira-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES
    ${CMAKE_SOURCE_DIR}/dist/log4cxx.properties
    ${CMAKE_SOURCE_DIR}/resources/pages/zelmarindlife.html
    ${CMAKE_SOURCE_DIR}/resources/pages/ServiceAgreement.html
    ${CMAKE_SOURCE_DIR}/resources/pages/ServiceAgreement_en.html
    ${CMAKE_SOURCE_DIR}/resources/pages/ServiceAgreement_zh-TW.html
    ${CMAKE_SOURCE_DIR}/resources/pages/ServiceAgreement.css
    DESTINATION ${CMAKE_INSTALL_DATADIR}/movira)
install(FILES ${CMAKE_SOURCE_DIR}/dist/movira.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The recordings' file type, named by the desktop entry; the desktop's own update-mime-database run (a
# package's trigger) builds its database from it.
install(FILES ${CMAKE_SOURCE_DIR}/dist/movira-recording.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME movira.xml)
install(FILES ${CMAKE_SOURCE_DIR}/dist/movira.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
