# Run by CPack on the staged files before it builds the Debian package: gives them the shape
# Debian's policy asks for. The licence becomes the copyright file, the manual page, the
# README and the changelog are compressed with `gzip -9n` (no name, no time stamp), the
# program loses its .comment section as dh_strip would take it, lintian's overrides go in.
set(raiz "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${raiz}/${CPACK_PRIMOS_DOCDIR}")
include(${CMAKE_CURRENT_LIST_DIR}/fecha_paquete.cmake)

# The changelog's newest entry must be this version's.
file(STRINGS "${CPACK_PRIMOS_CHANGELOG}" primera LIMIT_COUNT 1)
if(NOT primera MATCHES "^primos \\(${CPACK_PACKAGE_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog has no entry for ${CPACK_PACKAGE_VERSION} at the top: ${primera}")
endif()

file(RENAME "${doc}/LICENSE" "${doc}/copyright")
file(COPY_FILE "${CPACK_PRIMOS_CHANGELOG}" "${doc}/changelog")
execute_process(
  COMMAND gzip -9n "${raiz}/${CPACK_PRIMOS_MANDIR}/man1/primos.1" "${doc}/README.md" "${doc}/changelog"
  COMMAND_ERROR_IS_FATAL ANY)

execute_process(
  COMMAND "${CPACK_PRIMOS_STRIP}" --remove-section=.comment --remove-section=.note "${raiz}/${CPACK_PRIMOS_BINDIR}/primos"
  COMMAND_ERROR_IS_FATAL ANY)

set(overrides "${raiz}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(COPY_FILE "${CPACK_PRIMOS_LINTIAN}" "${overrides}/primos")

# Modes as Debian's policy has them, whatever the umask of the build and of the checkout:
# folders and the program 0755, the other files 0644.
set(escritura OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(ejecucion ${escritura} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
file(CHMOD_RECURSE "${raiz}" FILE_PERMISSIONS ${escritura} DIRECTORY_PERMISSIONS ${ejecucion})
file(CHMOD "${raiz}/${CPACK_PRIMOS_BINDIR}/primos" PERMISSIONS ${ejecucion})
