# Cross build for Linux on 32-bit powerpc (big-endian, 32-bit) with Debian's
# g++-powerpc-linux-gnu; the tests run under qemu-ppc. See linux-qemu.cmake.
set(CMAKE_SYSTEM_PROCESSOR powerpc)
set(primos_triplete powerpc-linux-gnu)
set(primos_qemu qemu-ppc)
include(${CMAKE_CURRENT_LIST_DIR}/linux-qemu.cmake)
