# Cross build for Linux on ppc64el (little-endian, 64-bit) with Debian's
# g++-powerpc64le-linux-gnu; the program only (preset ppc64el). See linux-qemu.cmake.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(primos_triplete powerpc64le-linux-gnu)
set(primos_qemu qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-qemu.cmake)
