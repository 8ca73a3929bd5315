# What `cmake --install` puts where (MOXEL_INSTALL_*DIR, at the top): the programs, moxel's
# guardian, the samples, and the icon; on Windows the ZIP's README.txt. The tools the build and
# the tests use (icon-png, xshot, the tests, the benchmark) are not installed.
install(TARGETS moxel-sim mkcur RUNTIME DESTINATION ${MOXEL_INSTALL_BINDIR})
if(TARGET moxel)
  install(TARGETS moxel RUNTIME DESTINATION ${MOXEL_INSTALL_BINDIR})
  install(TARGETS moxel-guardian RUNTIME DESTINATION ${MOXEL_INSTALL_GUARDIANDIR})
  if(TARGET moxel-restore)
    install(TARGETS moxel-restore RUNTIME DESTINATION ${MOXEL_INSTALL_GUARDIANDIR})
  endif()
endif()

install(DIRECTORY samples/ DESTINATION ${MOXEL_INSTALL_SAMPLESDIR}
        FILES_MATCHING PATTERN "*.cur" PATTERN "*.txt" PATTERN "README.md")

if(MOXEL_ICON_PNG)
  install(FILES ${MOXEL_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
endif()

if(WIN32)
  # Read in Notepad, among others: Windows' line ends.
  configure_file(packaging/windows/README.txt ${CMAKE_CURRENT_BINARY_DIR}/README.txt @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)
endif()
