# Cross build for Linux on armhf (32-bit ARM, hard float) with Debian's
# g++-arm-linux-gnueabihf; the program only (preset armhf). See linux-qemu.cmake.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(primos_triplete arm-linux-gnueabihf)
set(primos_qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-qemu.cmake)
