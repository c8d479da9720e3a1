# Cross-builds a native 64-bit Windows console program with MinGW-w64
# (Debian: g++-mingw-w64-x86-64). Static linking makes tesk-extract.exe a
# single file that runs on a plain Windows install.
#
#   cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The unit tests build too (GoogleTest from its sources) and run through Wine.
#
# TESK_MINGW_THREADS picks the compiler variant (posix or win32). The posix
# one has the C++ thread library, which GoogleTest needs; its thread runtime
# is linked in like the rest, so the program still needs no DLL of its own.
# The win32 one builds the program alone (-DBUILD_TESTING=OFF).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TESK_MINGW_PREFIX x86_64-w64-mingw32)
set(TESK_MINGW_THREADS posix CACHE STRING "MinGW-w64 thread model variant: posix or win32")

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
