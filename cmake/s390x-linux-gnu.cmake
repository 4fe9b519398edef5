# Cross build for Linux on s390x (big-endian, 64-bit) with Debian's g++-s390x-linux-gnu;
# the tests run under qemu-s390x. See linux-qemu.cmake.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(primos_triplete s390x-linux-gnu)
set(primos_qemu qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-qemu.cmake)
