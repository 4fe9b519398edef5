# Cross build for Linux on mipsel (little-endian, 32-bit; Debian's official mips port) with
# Debian's g++-mipsel-linux-gnu; the tests run under qemu-mipsel. See linux-qemu.cmake.
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(primos_triplete mipsel-linux-gnu)
set(primos_qemu qemu-mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/linux-qemu.cmake)
