# What is installed beside the program, and the packages CPack makes of it
# (cmake --build BUILD --target package):
#
#   Linux    tesk-extract_<version>_amd64.deb and
#            tesk-extract-<version>-Linux-x86_64.tar.gz: the program, its
#            manual, its bash completion and share/doc/tesk-extract/
#   Windows  tesk-extract-<version>-win64.zip: the program and its texts with
#            CR LF line ends (README.txt, LICENSE.txt, THIRD-PARTY-NOTICES.txt)
#
# Both strip the program.
set(tesk_texts README.md LICENSE THIRD-PARTY-NOTICES CHANGELOG.md)
set(CPACK_PACKAGE_NAME tesk-extract)
set(CPACK_PACKAGE_VENDOR "the tesk-extract authors")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "writes the still pictures of the game's discs as image files")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(TESK_PACKAGE_MAINTAINER "the tesk-extract authors <tesk-extract@users.noreply.example.org>"
    CACHE STRING "The packages' maintainer, as Name <address>")

if(WIN32)
  # The texts for Windows: CR LF line ends, and names that open in Notepad.
  set(tesk_win_texts "")
  foreach(text README.md LICENSE THIRD-PARTY-NOTICES)
    get_filename_component(base "${text}" NAME_WE)
    file(READ "${PROJECT_SOURCE_DIR}/${text}" content)
    string(REPLACE "\r\n" "\n" content "${content}")
    string(REPLACE "\n" "\r\n" content "${content}")
    file(WRITE "${PROJECT_BINARY_DIR}/package/${base}.txt" "${content}")
    list(APPEND tesk_win_texts "${PROJECT_BINARY_DIR}/package/${base}.txt")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${text}")
  endforeach()
  install(TARGETS tesk-extract RUNTIME DESTINATION .)
  install(FILES ${tesk_win_texts} DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "tesk-extract-${PROJECT_VERSION}-win64")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  # Debian wants manuals compressed; -n keeps the file the same at every build.
  find_program(TESK_GZIP gzip)
  set(tesk_man "${PROJECT_SOURCE_DIR}/doc/tesk-extract.1")
  if(TESK_GZIP)
    add_custom_command(
      OUTPUT "${PROJECT_BINARY_DIR}/doc/tesk-extract.1.gz"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_BINARY_DIR}/doc"
      COMMAND ${TESK_GZIP} -9n -c "${tesk_man}" > "${PROJECT_BINARY_DIR}/doc/tesk-extract.1.gz"
      DEPENDS "${tesk_man}" VERBATIM)
    add_custom_target(tesk_manual ALL DEPENDS "${PROJECT_BINARY_DIR}/doc/tesk-extract.1.gz")
    set(tesk_man "${PROJECT_BINARY_DIR}/doc/tesk-extract.1.gz")
  endif()
  install(TARGETS tesk-extract RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  install(FILES "${tesk_man}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  install(FILES "${PROJECT_SOURCE_DIR}/doc/completion/tesk-extract"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
  list(TRANSFORM tesk_texts PREPEND "${PROJECT_SOURCE_DIR}/")
  install(FILES ${tesk_texts} DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/tesk-extract")

  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_PACKAGE_FILE_NAME "tesk-extract-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TESK_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The summary is the first line; this the text below it.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "tesk-extract takes the title screens, result and disc-change screens, the
ending picture and the system menu pictures out of the discs of a
multi-disc console game and its trial disc, and writes them as BMP or PNG
files. It reads disc folders, ISO, raw BIN, cue sheet and CHD images and
playlists of them, and has the game's own Japanese dialogue as well.")
endif()
include(CPack)
