# What `cmake --install` puts where, and the Debian package cpack makes of it.
include(GNUInstallDirs)

install(TARGETS yanlan yanlan-ledger yanlan-market RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES data/desktop/yanlan.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/icons/yanlan.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES data/icons/yanlan-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME yanlan.png)
endforeach()

# the stock list and the indices and funds that yanlan-market quotes and the lookup of the code
# fields lists (both are compiled in; the files document them) and their notice
install(FILES data/a-share-list.csv data/funds-and-indices.csv
        DESTINATION ${CMAKE_INSTALL_DATADIR}/yanlan)
install(FILES data/NOTICE.md README.md tools/market/USAGE.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# the licences of the program and of the data it carries, in Debian's machine-readable form,
# and the history of releases, compressed as Debian keeps it
install(FILES data/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
configure_file(data/debian/changelog ${PROJECT_BINARY_DIR}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
  COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/doc/changelog > ${PROJECT_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog
  VERBATIM)
add_custom_target(package-changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# what software centres list
install(FILES data/metainfo/io.github.yanlan.yanlan.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# man pages, with the version filled in and compressed as Debian keeps them
set(manpages)
foreach(page yanlan yanlan-ledger yanlan-market)
  configure_file(docs/man/${page}.1 ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/${page}.1.gz
    COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/man/${page}.1 > ${PROJECT_BINARY_DIR}/man/${page}.1.gz
    DEPENDS ${PROJECT_BINARY_DIR}/man/${page}.1
    VERBATIM)
  list(APPEND manpages ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
endforeach()
add_custom_target(manpages ALL DEPENDS ${manpages})
install(FILES ${manpages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME yanlan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "paper trading of Shanghai and Shenzhen A-shares (砚澜模拟炒股软件)")
set(CPACK_PACKAGE_CONTACT "yanlan developers <yanlan@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://yanlan.example.org/")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# the long description under the summary line
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A desktop program for practising trading A-shares with paper money in three
independent accounts, with live quotes, holdings, account summary, trade
history and export to Excel. Comes with yanlan-ledger (create, check and back
up the ledger) and yanlan-market, a simulated quote service.")
# the libraries are found by dpkg-shlibdeps; these are loaded at run time as plug-ins or data
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6sql6-sqlite, qt6-qpa-plugins, fonts-arphic-uming, fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
include(CPack)
