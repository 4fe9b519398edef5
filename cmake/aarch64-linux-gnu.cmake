# Cross build for Linux on arm64 (little-endian, 64-bit) with Debian's g++-aarch64-linux-gnu;
# the tests run under qemu-aarch64. See linux-qemu.cmake.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(primos_triplete aarch64-linux-gnu)
set(primos_qemu qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-qemu.cmake)
