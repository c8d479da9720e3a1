# Cross-builds the program for 64-bit ARM Linux (arm64) on a Debian host,
# with Debian's cross compiler (crossbuild-essential-arm64) and the arm64
# libraries installed beside the host's (multiarch):
#
#   dpkg --add-architecture arm64 && apt-get update
#   apt-get install crossbuild-essential-arm64 pkgconf:arm64 zlib1g-dev:arm64 ...
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#
# The libraries come from /usr/lib/aarch64-linux-gnu, their static archives
# linked in as in the native build; `cmake --build build-arm64 --target
# package` makes the arm64 .deb and .tar.gz. Where qemu-user-static is
# installed, the tests and the try_run checks run through it; the tests
# that start the programs need qemu registered with the kernel as well
# (binfmt_misc: doc/HACKING.md).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(TESK_CROSS_TRIPLET aarch64-linux-gnu)
# The configure summary names the arm64 packages of a missing library.
set(TESK_TARGET_PACKAGE_SUFFIX :arm64)
find_program(CMAKE_CXX_COMPILER NAMES ${TESK_CROSS_TRIPLET}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${TESK_CROSS_TRIPLET}-gcc)
find_program(CMAKE_AR NAMES ${TESK_CROSS_TRIPLET}-gcc-ar ${TESK_CROSS_TRIPLET}-ar)
find_program(CMAKE_RANLIB NAMES ${TESK_CROSS_TRIPLET}-gcc-ranlib ${TESK_CROSS_TRIPLET}-ranlib)
find_program(CMAKE_STRIP NAMES ${TESK_CROSS_TRIPLET}-strip)
find_program(CMAKE_OBJCOPY NAMES ${TESK_CROSS_TRIPLET}-objcopy)

# Multiarch: the target's libraries under lib/aarch64-linux-gnu, never the
# host's under lib/x86_64-linux-gnu; the headers in /usr/include, which the
# architectures share, with the target's own ones in
# include/aarch64-linux-gnu, which the compiler searches first. Programs
# (pkg-config, python3, chdman for the tests) are the host's.
set(CMAKE_LIBRARY_ARCHITECTURE ${TESK_CROSS_TRIPLET})

# pkg-config files of the target (Debian: pkgconf:arm64).
find_program(PKG_CONFIG_EXECUTABLE NAMES ${TESK_CROSS_TRIPLET}-pkg-config)

# Cross-built programs run through qemu's user mode (try_run, tests); the
# loader and libraries of the target are found in their multiarch places.
find_program(TESK_QEMU NAMES qemu-aarch64-static qemu-aarch64)
if(TESK_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TESK_QEMU})
endif()
