# The packages, made by `cpack --preset deb` and `cpack --preset windows` from a built tree:
# on Linux a Debian package of the program, on Windows a zip of primos.exe, the README and
# the licence. Both take what the install rules put down (cmake/instala.cmake).
set(CPACK_PACKAGE_NAME primos)
set(CPACK_PACKAGE_VENDOR "The primos authors")
set(CPACK_PACKAGE_CONTACT "The primos authors <maintainers@users.noreply.c-seed-d5240cc6.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The long description, in lines of Debian's width (CPack puts the blank before each).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "primos asks how many results are wanted, then writes one line for each even"
    "number 4, 6, 8, ... in turn, as the sum of two primes whose first is the"
    "smallest prime that works: 4 = 2 + 2, 6 = 3 + 3, 8 = 3 + 5, 10 = 3 + 7, ..."
    "A count reaches up to 2147483647 lines, for the even numbers up to 2^32."
    "At a terminal it waits for a key at the end.")
set(CPACK_SOURCE_GENERATOR "")
# Where fecha_paquete.cmake finds the time every file in a package carries.
set(CPACK_PRIMOS_CHANGELOG "${CMAKE_CURRENT_LIST_DIR}/debian/changelog")
set(CPACK_PRIMOS_FUENTE "${PROJECT_SOURCE_DIR}")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # CPack's ZIP generator reads SOURCE_DATE_EPOCH for every time it writes, as the DEB one.
  # The program comes stripped from the linker (cmake/mingw-w64-x86_64.cmake).
  set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/fecha_paquete.cmake")
  # Owner root in every member. CMake 4.3 reads these; older versions write the builder's
  # own uid and gid, so that only builds by the same user give the same bytes.
  set(CPACK_ARCHIVE_UID 0)
  set(CPACK_ARCHIVE_GID 0)
else()
  set(CPACK_STRIP_FILES ON)
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # primos_<version>_<architecture>.deb
  set(CPACK_DEBIAN_PACKAGE_SECTION math)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends: from the binary, by dpkg-shlibdeps
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # Folders 0755 whatever the umask of whoever builds the package.
  set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  # Debian's own shape for the staged files: see debian.cmake.
  set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/debian.cmake")
  set(CPACK_PRIMOS_MANDIR "${CMAKE_INSTALL_MANDIR}")
  set(CPACK_PRIMOS_DOCDIR "${CMAKE_INSTALL_DOCDIR}")
  set(CPACK_PRIMOS_LINTIAN "${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides")
  set(CPACK_PRIMOS_BINDIR "${CMAKE_INSTALL_BINDIR}")
  set(CPACK_PRIMOS_STRIP "${CMAKE_STRIP}")
endif()

include(CPack)
