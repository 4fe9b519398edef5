# Cross build for Linux on i386 (little-endian, 32-bit: size_t and pointers of 32 bits) with
# Debian's g++-i686-linux-gnu; the tests run under qemu-i386. See linux-qemu.cmake.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(primos_triplete i686-linux-gnu)
set(primos_qemu qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-qemu.cmake)
