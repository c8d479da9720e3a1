# Run by CPack after each generator (CPACK_POST_BUILD_SCRIPTS): the
# tarball's entries, which CPack gives the builder's user and group, are
# written again as root's, in name order, with the same modes and times.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.tar\\.gz$")
    continue()
  endif()
  set(unpacked "${package}.owners")
  file(REMOVE_RECURSE "${unpacked}")
  file(MAKE_DIRECTORY "${unpacked}")
  execute_process(COMMAND "${CPACK_TESK_TAR}" -xzf "${package}" -C "${unpacked}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot unpack ${package} to give its entries to root")
  endif()
  file(GLOB top RELATIVE "${unpacked}" "${unpacked}/*")
  list(SORT top)
  execute_process(
    COMMAND "${CPACK_TESK_TAR}" --sort=name --owner=0 --group=0 --numeric-owner
            --format=gnu -cf - -C "${unpacked}" ${top}
    COMMAND "${CPACK_TESK_GZIP}" -9n
    OUTPUT_FILE "${package}.part" RESULT_VARIABLE status)
  file(REMOVE_RECURSE "${unpacked}")
  if(NOT status EQUAL 0)
    file(REMOVE "${package}.part")
    message(FATAL_ERROR "cannot repack ${package} with root's entries")
  endif()
  file(RENAME "${package}.part" "${package}")
endforeach()
