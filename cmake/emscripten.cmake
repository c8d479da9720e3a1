# Builds the tool as WebAssembly with Debian's emscripten (its emcc), for the
# web page (web/) and the unit tests under node (Debian: emscripten, nodejs).
#
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake
#
# This wraps emscripten's own toolchain file, found beside emcc. The codec
# libraries are built with emcc from Debian's source packages
# (cmake/emscripten-deps.cmake, tools/emscripten-deps.sh).
find_program(TESK_EMCC NAMES emcc REQUIRED)
get_filename_component(tesk_emcc_real "${TESK_EMCC}" REALPATH)
get_filename_component(tesk_emscripten_root "${tesk_emcc_real}" DIRECTORY)
set(EMSCRIPTEN_ROOT_PATH "${tesk_emscripten_root}")
include("${tesk_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")

# emcc's JavaScript passes at link time need acorn, which Debian installs in
# its shared node module folder, outside node's own search path.
find_path(TESK_NODE_MODULES NAMES acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs
          NO_CMAKE_FIND_ROOT_PATH DOC "The node module folder that holds acorn, for emcc")
if(TESK_NODE_MODULES)
  set(ENV{NODE_PATH} "${TESK_NODE_MODULES}")
  set(CMAKE_C_LINKER_LAUNCHER env "NODE_PATH=${TESK_NODE_MODULES}")
  set(CMAKE_CXX_LINKER_LAUNCHER env "NODE_PATH=${TESK_NODE_MODULES}")
endif()

# The tests run under node. Its fetch, where it has one, is taken by this
# emscripten for a browser's and fails on files.
find_program(TESK_NODE NAMES nodejs node)
if(TESK_NODE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${TESK_NODE};--no-experimental-fetch")
endif()
