# Cross-builds a native 64-bit Windows console program with MinGW-w64
# (Debian: g++-mingw-w64-x86-64). Static linking makes tesk-extract.exe a
# single file that runs on a plain Windows install.
#
#   cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DTESK_BUILD_TESTS=OFF
#
# TESK_MINGW_THREADS picks the compiler variant (win32 or posix); the win32
# one needs no winpthread runtime and the tool uses no threads.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TESK_MINGW_PREFIX x86_64-w64-mingw32)
set(TESK_MINGW_THREADS win32 CACHE STRING "MinGW-w64 thread model variant: win32 or posix")

find_program(CMAKE_CXX_COMPILER NAMES ${TESK_MINGW_PREFIX}-g++-${TESK_MINGW_THREADS} ${TESK_MINGW_PREFIX}-g++
             REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${TESK_MINGW_PREFIX}-gcc-${TESK_MINGW_THREADS} ${TESK_MINGW_PREFIX}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${TESK_MINGW_PREFIX}-windres)
find_program(CMAKE_AR NAMES ${TESK_MINGW_PREFIX}-gcc-ar-${TESK_MINGW_THREADS} ${TESK_MINGW_PREFIX}-ar)
find_program(CMAKE_RANLIB NAMES ${TESK_MINGW_PREFIX}-gcc-ranlib-${TESK_MINGW_THREADS} ${TESK_MINGW_PREFIX}-ranlib)

# Libraries and headers come from the target's sysroot only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TESK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No runtime DLLs beside the executable: the C++ and GCC runtimes linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Cross-built programs run through Wine when one is installed (try_run, tests).
find_program(TESK_WINE NAMES wine64 wine)
if(TESK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TESK_WINE})
endif()
