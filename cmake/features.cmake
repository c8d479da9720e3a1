# Optional parts of the build: each is registered with what it gives and the
# Debian package that turns it on, and configure ends with one summary of
# them all.
#
#   tesk_feature(<what> <enabled> <package>)
#     <what>     what the part gives, e.g. "CHD codec cdlz (LZMA)"
#     <enabled>  a true or false value: whether this build has it
#     <package>  the Debian package(s) that turn it on; empty for a part
#                that only a configure option turns off
#
#   tesk_forget_missing(<cache variable>...)
#     drops a cached path that no longer exists (a library, header or program
#     removed since the last configure), so that the next find_* looks again.

function(tesk_feature what enabled package)
  if(enabled)
    set(state "on ")
    set(note "")
  else()
    set(state "off")
    set(note " (install ${package})")
    if(package STREQUAL "")
      set(note " (turned off by a configure option)")
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY TESK_FEATURES "${state}  ${what}${note}")
endfunction()

function(tesk_forget_missing)
  foreach(var ${ARGN})
    if(DEFINED CACHE{${var}} AND NOT "$CACHE{${var}}" MATCHES "-NOTFOUND$")
      if(NOT "$CACHE{${var}}" STREQUAL "" AND NOT EXISTS "$CACHE{${var}}")
        unset(${var} CACHE)
      endif()
    endif()
  endforeach()
endfunction()

function(tesk_feature_summary)
  get_property(lines GLOBAL PROPERTY TESK_FEATURES)
  if(NOT lines)
    return()
  endif()
  # An optional part that is off is no error: the build and the tests run
  # without it, and a test that needs it is skipped, naming the package.
  message(STATUS "Optional parts (off is no error: the part is left out; the package named turns it on):")
  foreach(line IN LISTS lines)
    message(STATUS "  ${line}")
  endforeach()
endfunction()

# The summary comes once, after everything else in the top directory.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tesk_feature_summary)
