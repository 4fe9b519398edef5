# The compiler and linker options Debian builds its packages with, from dpkg-buildflags, for
# the `deb` preset (PRIMOS_OPCIONES_DEBIAN): all of Debian's hardening (fortified functions,
# stack protector, read-only relocations bound at load time) and its file-path mapping, which
# keeps the source folder's path out of the objects. The optimisation stays the build type's.
find_program(PRIMOS_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT PRIMOS_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "PRIMOS_OPCIONES_DEBIAN needs dpkg-buildflags (Debian's dpkg-dev)")
endif()

# As a package's debian/rules would: every hardening feature (bindnow is not on by default),
# and Debian's -O2 left out for the build type's level. The builder's own DEB_BUILD_OPTIONS
# and DEB_<FLAGS>_APPEND still apply. Run from the source folder, whose path -ffile-prefix-map
# maps to ".".
foreach(variable CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            DEB_CXXFLAGS_MAINT_STRIP=-O2 ${PRIMOS_DPKG_BUILDFLAGS} --get ${variable}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE debian_${variable} OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
message(STATUS "Debian's options: ${debian_CPPFLAGS} ${debian_CXXFLAGS} | ${debian_LDFLAGS}")

string(APPEND CMAKE_CXX_FLAGS " ${debian_CPPFLAGS} ${debian_CXXFLAGS}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${debian_LDFLAGS}")
