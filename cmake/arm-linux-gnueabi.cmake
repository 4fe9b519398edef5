# Cross build for Linux on armel (32-bit ARM, soft float) with Debian's g++-arm-linux-gnueabi;
# the program only (preset armel). See linux-qemu.cmake.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(primos_triplete arm-linux-gnueabi)
set(primos_qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-qemu.cmake)
