# What `cmake --install` puts down. On Linux, GNU's layout: the program in bin, its manual
# page in man1, the README and the licence in the doc folder (share/doc/primos). On Windows
# the three files sit side by side, as in the zip the `windows` preset makes. The README is
# the one made for the installed copy (cmake/readme_instalado.cmake).
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/readme_instalado.cmake)

if(WIN32)
  install(TARGETS primos RUNTIME DESTINATION .)
  install(FILES ${PRIMOS_README_INSTALADO} LICENSE DESTINATION .)
else()
  install(TARGETS primos RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES doc/primos.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PRIMOS_README_INSTALADO} LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
