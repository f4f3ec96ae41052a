# `cmake --install`: the program and its tool, the guides and the release notes, the desktop entry,
# the icon, the project file type and the licence of the fonts built into the reports, in the
# standard places under the prefix. Files the program reads at run time (the guides and the release
# notes) go to share/velmor, where Utils::FindResource looks for them; everything else is built in.
include(GNUInstallDirs)
install(TARGETS velmor velmor-refdb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(entry IN LISTS VELMOR_HELP_DOCUMENTS)
  string(REGEX REPLACE "^.*=" "" document "${entry}")
  get_filename_component(folder "${CMAKE_INSTALL_DATADIR}/velmor/${document}" DIRECTORY)
  install(FILES "${CMAKE_BINARY_DIR}/${document}" DESTINATION "${folder}")
endforeach()
install(FILES desktop/velmor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES desktop/velmor.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES desktop/velmor-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME velmor.xml)
install(FILES reports/fonts/OFL.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmor RENAME report-fonts-OFL.txt)

if(VELMOR_TESTS)
  add_test(NAME install_tree
           COMMAND bash "${CMAKE_SOURCE_DIR}/tests/install/check-install-tree.sh" "${CMAKE_BINARY_DIR}"
                   "${CMAKE_BINARY_DIR}/test-tmp/install")
endif()
