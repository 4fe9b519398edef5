# Cross build for Linux on mips64el (little-endian, 64-bit) with Debian's
# g++-mips64el-linux-gnuabi64; the program only (preset mips64el). See linux-qemu.cmake.
set(CMAKE_SYSTEM_PROCESSOR mips64el)
set(primos_triplete mips64el-linux-gnuabi64)
set(primos_qemu qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-qemu.cmake)
