# A cross-build's codec libraries, built from Debian's source packages by a
# script in tools/ into a prefix in the build folder, once (the prefix is
# kept, and built again when it lacks one of them), and found there
# (cmake/mingw-deps.cmake, cmake/emscripten-deps.cmake).
#
#   tesk_cross_deps(<NAME> <what> <fallback>)
#     <NAME>      the options' infix and the script's name: TESK_<NAME>_DEPS
#                 (build the prefix when it is missing), TESK_<NAME>_DEPS_PREFIX
#                 (where it is), tools/<name>-deps.sh (lower case)
#     <what>      for the messages, e.g. "MinGW-w64"
#     <fallback>  what the build reads without them, for the messages
#   Sets TESK_<NAME>_DEPS_ON in the caller.
function(tesk_cross_deps name what fallback)
  string(TOLOWER "${name}" script)
  option(TESK_${name}_DEPS "Build the codec libraries for ${what} from Debian's source packages" ON)
  set(TESK_${name}_DEPS_PREFIX "${PROJECT_BINARY_DIR}/${script}-deps"
      CACHE PATH "Prefix of the codec libraries built for ${what}")
  set(prefix "${TESK_${name}_DEPS_PREFIX}")

  # A prefix older than the script is checked by it again: one built before a
  # library joined the script's list is built again.
  set(script_file "${PROJECT_SOURCE_DIR}/tools/${script}-deps.sh")
  if(TESK_${name}_DEPS AND (NOT EXISTS "${prefix}/stamp" OR
                            "${script_file}" IS_NEWER_THAN "${prefix}/stamp"))
    # The toolchain file as CMake found it: given relative, it is the build
    # folder's or else the source folder's.
    set(toolchain "${CMAKE_TOOLCHAIN_FILE}")
    if(NOT IS_ABSOLUTE "${toolchain}")
      if(EXISTS "${PROJECT_BINARY_DIR}/${toolchain}")
        set(toolchain "${PROJECT_BINARY_DIR}/${toolchain}")
      else()
        set(toolchain "${PROJECT_SOURCE_DIR}/${toolchain}")
      endif()
    endif()
    if(EXISTS "${prefix}/stamp")
      message(STATUS "Codec libraries for ${what}: checking ${prefix}")
    else()
      message(STATUS "Codec libraries for ${what}: building them into ${prefix}")
    endif()
    execute_process(COMMAND bash "${script_file}" "${prefix}" "${toolchain}"
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(STATUS "Codec libraries for ${what}: could not be built; ${fallback}")
    endif()
  endif()
  if(EXISTS "${prefix}/stamp")
    list(PREPEND CMAKE_FIND_ROOT_PATH "${prefix}")
    set(CMAKE_FIND_ROOT_PATH "${CMAKE_FIND_ROOT_PATH}" PARENT_SCOPE)
    file(STRINGS "${prefix}/stamp" versions)
    string(REPLACE ";" ", " versions "${versions}")
    message(STATUS "Codec libraries for ${what}: ${versions}")
    tesk_feature("codec libraries for ${what} from Debian's sources" ON "")
    set(TESK_${name}_DEPS_ON ON PARENT_SCOPE)
  else()
    message(STATUS "Codec libraries for ${what}: none; ${fallback}")
    set(package dpkg-dev)
    if(NOT TESK_${name}_DEPS)
      set(package "")
    endif()
    tesk_feature("codec libraries for ${what} from Debian's sources, ${fallback}" OFF "${package}")
    set(TESK_${name}_DEPS_ON OFF PARENT_SCOPE)
  endif()
endfunction()
