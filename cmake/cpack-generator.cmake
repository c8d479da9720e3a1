# Read by CPack before each generator (CPACK_PROJECT_CONFIG_FILE): a .deb
# asked for by name (cpack -G DEB) where its Depends cannot be computed
# fails, naming the package to install, instead of depending on nothing.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_TESK_SHLIBDEPS)
  message(FATAL_ERROR "the .deb's Depends need dpkg-shlibdeps: install dpkg-dev "
                      "and configure again")
endif()
# A cross-build's .deb: dpkg-shlibdeps looks for the target's libraries.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_TESK_DEB_HOST_ARCH)
  set(ENV{DEB_HOST_ARCH} "${CPACK_TESK_DEB_HOST_ARCH}")
endif()
