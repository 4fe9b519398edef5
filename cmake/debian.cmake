# Run by CPack on the staged files before it builds the Debian package: gives them the shape
# Debian's policy asks for. The licence becomes the copyright file, the manual page, the
# README and the changelog are compressed with `gzip -9n` (no name, no time stamp).
set(raiz "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${raiz}/${CPACK_PRIMOS_DOCDIR}")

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
