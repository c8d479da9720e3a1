# What is installed beside the program, and the packages CPack makes of it
# (cmake --build BUILD --target package):
#
#   Linux    tesk-extract_<version>_<arch>.deb and
#            tesk-extract-<version>-Linux-<processor>.tar.gz (amd64 and
#            x86_64 natively; arm64 and aarch64 cross-built with
#            cmake/aarch64-linux-gnu.cmake): the program and
#            make-sample-disc, their manuals, the bash completion and
#            share/doc/tesk-extract/ (README.md, CHANGELOG.md, changelog.gz,
#            copyright in Debian's format with the licence inside,
#            THIRD-PARTY-NOTICES, report.schema.json); the tarball's entries
#            owned by root
#   Windows  tesk-extract-<version>-win64.zip: both programs and their texts
#            with CR LF line ends: README.txt (the user's guide,
#            doc/README-windows.txt), LICENSE.txt, THIRD-PARTY-NOTICES.txt;
#            report.schema.json as it is
#
# Both strip the programs. The .deb is made only where dpkg-shlibdeps
# (dpkg-dev) can compute its Depends.
set(CPACK_PACKAGE_NAME tesk-extract)
set(CPACK_PACKAGE_VENDOR "the tesk-extract authors")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "writes the still pictures of the game's discs as image files")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(TESK_PACKAGE_MAINTAINER "the tesk-extract authors <tesk-extract@users.noreply.example.org>"
    CACHE STRING "The packages' maintainer, as Name <address>")

set(tesk_programs tesk-extract)
if(TARGET make-sample-disc)
  list(APPEND tesk_programs make-sample-disc)
endif()

# Hardened programs: position-independent where the toolchain links such
# executables, and with the relocations read-only after an immediate binding.
if(NOT WIN32)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  if(CMAKE_CXX_LINK_PIE_SUPPORTED)
    set_property(TARGET ${TESK_LAYERS} ${tesk_programs} PROPERTY POSITION_INDEPENDENT_CODE ON)
    if(TARGET tesk_sample_disc)
      set_property(TARGET tesk_sample_disc PROPERTY POSITION_INDEPENDENT_CODE ON)
    endif()
  endif()
  if(NOT APPLE)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-Wl,-z,relro,-z,now" TESK_LINKER_BIND_NOW)
    if(TESK_LINKER_BIND_NOW)
      foreach(program ${tesk_programs})
        target_link_options(${program} PRIVATE "-Wl,-z,relro,-z,now")
      endforeach()
    endif()
  endif()
endif()

if(WIN32)
  # The texts for Windows: CR LF line ends, names that open in Notepad, and
  # a byte order mark on the guide, whose second half is Japanese.
  string(ASCII 239 187 191 tesk_bom)
  set(tesk_win_texts "")
  foreach(pair "doc/README-windows.txt:README" "LICENSE:LICENSE"
               "THIRD-PARTY-NOTICES:THIRD-PARTY-NOTICES")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 text)
    list(GET pair 1 base)
    file(READ "${PROJECT_SOURCE_DIR}/${text}" content)
    string(REPLACE "\r\n" "\n" content "${content}")
    string(REPLACE "\n" "\r\n" content "${content}")
    if(base STREQUAL "README")
      set(content "${tesk_bom}${content}")
    endif()
    file(WRITE "${PROJECT_BINARY_DIR}/package/${base}.txt" "${content}")
    list(APPEND tesk_win_texts "${PROJECT_BINARY_DIR}/package/${base}.txt")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${text}")
  endforeach()
  install(TARGETS ${tesk_programs} RUNTIME DESTINATION .)
  install(FILES ${tesk_win_texts} "${PROJECT_SOURCE_DIR}/doc/report.schema.json" DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "tesk-extract-${PROJECT_VERSION}-win64")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(tesk_doc "${CMAKE_INSTALL_DATADIR}/doc/tesk-extract")

  # Debian's machine-readable copyright file, with the licence inside.
  file(READ "${PROJECT_SOURCE_DIR}/LICENSE" licence)
  string(REGEX REPLACE "^MIT License\n\nCopyright \\(c\\) [^\n]*\n\n" "" licence "${licence}")
  string(REGEX REPLACE "\n+$" "" licence "${licence}")
  string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
  string(REGEX REPLACE "\n" "\n " licence " ${licence}")
  file(WRITE "${PROJECT_BINARY_DIR}/package/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: tesk-extract
Upstream-Contact: ${TESK_PACKAGE_MAINTAINER}
Comment: The programs link zlib, liblzma, libFLAC, libogg, libzstd,
 libdeflate and the GCC runtime into themselves, as far as the build found
 them; their copyright notices and licences are in THIRD-PARTY-NOTICES
 beside this file.

Files: *
Copyright: 2026-2027 the tesk-extract authors
License: Expat
${licence}
")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")

  # CHANGELOG.md as a Debian changelog: one entry per "## VERSION (DATE)",
  # its paragraphs and list items as items.
  # (Each line an element of a list: its semicolons stand aside meanwhile.)
  file(READ "${PROJECT_SOURCE_DIR}/CHANGELOG.md" changes)
  string(ASCII 1 semicolon)
  string(REPLACE ";" "${semicolon}" changes "${changes}")
  string(REPLACE "\n" ";" changes "${changes}")
  set(debian_changelog "")
  set(entry_end "")
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  set(days Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  foreach(line IN LISTS changes)
    if(line MATCHES "^## ([^ ]+) \\(([0-9]+)-([0-9]+)-([0-9]+)\\)$")
      string(APPEND debian_changelog "${entry_end}tesk-extract (${CMAKE_MATCH_1}) unstable; urgency=medium\n")
      # The day of the week (Sakamoto's method).
      set(y ${CMAKE_MATCH_2})
      math(EXPR m "${CMAKE_MATCH_3}")
      math(EXPR d "${CMAKE_MATCH_4}")
      if(m LESS 3)
        math(EXPR y "${y} - 1")
      endif()
      math(EXPR m0 "${m} - 1")
      list(GET offsets ${m0} t)
      math(EXPR w "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${t} + ${d}) % 7")
      list(GET days ${w} day)
      list(GET months ${m0} month)
      set(entry_end "\n\n -- ${TESK_PACKAGE_MAINTAINER}  ${day}, ${d} ${month} ${CMAKE_MATCH_2} 00:00:00 +0000\n\n")
      set(item_open OFF)
    elseif(entry_end STREQUAL "" OR line MATCHES "^#")
      continue()
    elseif(line STREQUAL "")
      set(item_open OFF)
    elseif(line MATCHES "^- (.*)$" OR NOT item_open)
      if(line MATCHES "^- (.*)$")
        set(line "${CMAKE_MATCH_1}")
      endif()
      string(APPEND debian_changelog "\n  * ${line}")
      set(item_open ON)
    else()
      string(STRIP "${line}" line)
      string(APPEND debian_changelog "\n    ${line}")
    endif()
  endforeach()
  string(APPEND debian_changelog "${entry_end}")
  string(REPLACE "${semicolon}" ";" debian_changelog "${debian_changelog}")
  string(REGEX REPLACE "\n\n$" "\n" debian_changelog "${debian_changelog}")
  file(WRITE "${PROJECT_BINARY_DIR}/package/changelog" "${debian_changelog}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/CHANGELOG.md")

  # Debian wants manuals and the changelog compressed; -n keeps the files
  # the same at every build.
  find_program(TESK_GZIP gzip)
  set(tesk_man "${PROJECT_SOURCE_DIR}/doc/tesk-extract.1")
  if(TARGET make-sample-disc)
    list(APPEND tesk_man "${PROJECT_SOURCE_DIR}/doc/make-sample-disc.1")
  endif()
  set(tesk_changelog "")
  if(TESK_GZIP)
    set(compressed "")
    foreach(page ${tesk_man})
      get_filename_component(name "${page}" NAME)
      add_custom_command(
        OUTPUT "${PROJECT_BINARY_DIR}/doc/${name}.gz"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_BINARY_DIR}/doc"
        COMMAND ${TESK_GZIP} -9n -c "${page}" > "${PROJECT_BINARY_DIR}/doc/${name}.gz"
        DEPENDS "${page}" VERBATIM)
      list(APPEND compressed "${PROJECT_BINARY_DIR}/doc/${name}.gz")
    endforeach()
    set(tesk_changelog "${PROJECT_BINARY_DIR}/package/changelog.gz")
    add_custom_command(
      OUTPUT "${tesk_changelog}"
      COMMAND ${TESK_GZIP} -9n -c "${PROJECT_BINARY_DIR}/package/changelog" > "${tesk_changelog}"
      DEPENDS "${PROJECT_BINARY_DIR}/package/changelog" VERBATIM)
    add_custom_target(tesk_manual ALL DEPENDS ${compressed} "${tesk_changelog}")
    set(tesk_man ${compressed})
  endif()
  install(TARGETS ${tesk_programs} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  # Debian strips the .comment section as well, which names the compilers;
  # the objcopy of the target's binutils, which a cross toolchain names.
  if(CMAKE_OBJCOPY)
    set(TESK_OBJCOPY "${CMAKE_OBJCOPY}")
  else()
    find_program(TESK_OBJCOPY NAMES objcopy)
  endif()
  if(TESK_OBJCOPY)
    foreach(program ${tesk_programs})
      install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${TESK_OBJCOPY}\" --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
endif()")
    endforeach()
  endif()
  install(FILES ${tesk_man} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  # Lintian's word on the libraries linked in from their static archives.
  install(FILES "${PROJECT_SOURCE_DIR}/doc/tesk-extract.lintian-overrides"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME tesk-extract)
  install(FILES "${PROJECT_SOURCE_DIR}/doc/completion/tesk-extract"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
  install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/CHANGELOG.md"
                "${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES" "${PROJECT_BINARY_DIR}/package/copyright"
                "${PROJECT_SOURCE_DIR}/doc/report.schema.json"
                ${tesk_changelog}
          DESTINATION "${tesk_doc}")

  # The .deb's Depends come from dpkg-shlibdeps; without it there is no .deb
  # rather than one that depends on nothing.
  find_program(TESK_DPKG_SHLIBDEPS dpkg-shlibdeps)
  set(CPACK_GENERATOR TGZ)
  set(deb_on OFF)
  if(TESK_DPKG_SHLIBDEPS)
    set(CPACK_GENERATOR DEB TGZ)
    set(deb_on ON)
  endif()
  # A cross-build's .deb is for its target, not for the host that dpkg names:
  # its architecture comes from the toolchain's GNU triplet, and
  # dpkg-shlibdeps then reads the target's libraries with its objdump.
  set(CPACK_TESK_DEB_HOST_ARCH "")
  if(deb_on AND CMAKE_CROSSCOMPILING)
    find_program(TESK_DPKG_ARCHITECTURE dpkg-architecture)
    set(status 1)
    if(TESK_DPKG_ARCHITECTURE AND CMAKE_LIBRARY_ARCHITECTURE)
      execute_process(COMMAND "${TESK_DPKG_ARCHITECTURE}" -t "${CMAKE_LIBRARY_ARCHITECTURE}"
                              -qDEB_HOST_ARCH
                      OUTPUT_VARIABLE CPACK_TESK_DEB_HOST_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE
                      ERROR_QUIET RESULT_VARIABLE status)
    endif()
    if(status EQUAL 0 AND CPACK_TESK_DEB_HOST_ARCH)
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${CPACK_TESK_DEB_HOST_ARCH}")
    else()
      message(WARNING "no Debian architecture is known for the target "
                      "'${CMAKE_LIBRARY_ARCHITECTURE}' (set CMAKE_LIBRARY_ARCHITECTURE to its "
                      "GNU triplet): no .deb is made")
      set(CPACK_GENERATOR TGZ)
      set(deb_on OFF)
    endif()
  endif()
  tesk_feature(".deb package, its Depends computed by dpkg-shlibdeps" ${deb_on} dpkg-dev)
  set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/cpack-generator.cmake")
  set(CPACK_TESK_SHLIBDEPS "${TESK_DPKG_SHLIBDEPS}")

  # The tarball's entries belong to root (CPack gives them the builder's
  # ids), repacked by GNU tar where it is found.
  find_program(TESK_TAR NAMES gtar tar)
  set(CPACK_TESK_TAR "")
  if(TESK_TAR)
    execute_process(COMMAND "${TESK_TAR}" --version OUTPUT_VARIABLE tar_version ERROR_QUIET)
    if(tar_version MATCHES "GNU tar" AND TESK_GZIP)
      set(CPACK_TESK_TAR "${TESK_TAR}")
      set(CPACK_TESK_GZIP "${TESK_GZIP}")
      set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/cpack-tarball.cmake")
    endif()
  endif()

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
playlists of them, and has the game's own Japanese dialogue as well.
make-sample-disc writes a synthetic disc to try it on.")
endif()
include(CPack)
