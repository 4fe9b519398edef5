# The time every file in a package carries (the Debian package and the Windows zip), so that
# two builds of the same sources give the same bytes: SOURCE_DATE_EPOCH when the builder sets
# it; otherwise the last commit's time when the sources are a git checkout, or else (a
# tarball) the time of the changelog's newest entry, as Debian's own package builds take it.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(origen "SOURCE_DATE_EPOCH as given")
else()
  # The sources are a checkout only if git tracks them: a tarball unpacked inside some
  # other repository must not take that repository's time.
  find_program(git git)
  set(seguido 1)
  if(git)
    execute_process(COMMAND ${git} -C ${CPACK_PRIMOS_FUENTE} ls-files --error-unmatch CMakeLists.txt
                    RESULT_VARIABLE seguido OUTPUT_QUIET ERROR_QUIET)
  endif()
  find_program(lee_changelog dpkg-parsechangelog)
  if(seguido EQUAL 0)
    execute_process(COMMAND ${git} -C ${CPACK_PRIMOS_FUENTE} log -1 --format=%ct
                    OUTPUT_VARIABLE fecha OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(origen "the last commit")
  elseif(lee_changelog)
    execute_process(COMMAND ${lee_changelog} -l ${CPACK_PRIMOS_CHANGELOG} -S Timestamp
                    OUTPUT_VARIABLE fecha OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(origen "the changelog's newest entry (git tracks no sources here)")
  else()
    # Only the zip comes here: the Debian package needs dpkg-dev, which has the tool.
    message(STATUS "File times in the package: the files' own (no git checkout, and no "
                   "dpkg-parsechangelog to read the changelog's date)")
    return()
  endif()
  # Read by CPack's generator, in this same process, for every time it writes.
  set(ENV{SOURCE_DATE_EPOCH} "${fecha}")
endif()
message(STATUS "File times in the package: $ENV{SOURCE_DATE_EPOCH}, from ${origen}")
