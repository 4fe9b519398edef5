# What the Linux cross toolchains share (cmake/s390x-linux-gnu.cmake and its siblings, which
# set primos_triplete and primos_qemu first): Debian's cross g++ and its libraries under
# /usr/<triplet>, and qemu-user to run the tests (CMAKE_CROSSCOMPILING_EMULATOR), in the
# presets that build them.
set(CMAKE_SYSTEM_NAME Linux)

# C for GoogleTest's project(), which the cross tests build from its sources.
set(CMAKE_C_COMPILER ${primos_triplete}-gcc)
set(CMAKE_CXX_COMPILER ${primos_triplete}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${primos_triplete})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Linked statically, so that qemu loads nothing at run time. A dynamic program depends on
# which libraries the loader finds: with `qemu-i386 -L /usr/i686-linux-gnu` the cross loader
# still reads the host's /etc/ld.so.cache, loads the host's /lib32/libc.so.6 (libc6-i386,
# another glibc build) beside its own ld.so and hangs in pthread_create; without -L it runs
# on the host's i386 libraries, not the toolchain's, and only where those are installed.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Called explicitly rather than through binfmt_misc, which a machine may not have set up.
find_program(PRIMOS_QEMU ${primos_qemu} NO_CMAKE_FIND_ROOT_PATH)
if(PRIMOS_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PRIMOS_QEMU})
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${primos_qemu})
endif()
