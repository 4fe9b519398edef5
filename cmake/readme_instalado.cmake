# The README that is installed beside the program (share/doc/primos, the .deb, the zip): the
# repository's README.md without its parts between `<!-- repositorio -->` and `<!-- fin -->`
# lines (building, testing, the developers' documents), which make sense only in a checkout.
file(READ "${PROJECT_SOURCE_DIR}/README.md" texto_readme)
set(instalado "")
while(TRUE)
  string(FIND "${texto_readme}" "<!-- repositorio -->\n" desde)
  if(desde EQUAL -1)
    break()
  endif()
  string(SUBSTRING "${texto_readme}" 0 ${desde} antes)
  string(APPEND instalado "${antes}")
  string(SUBSTRING "${texto_readme}" ${desde} -1 texto_readme)
  string(FIND "${texto_readme}" "<!-- fin -->\n" hasta)
  if(hasta EQUAL -1)
    message(FATAL_ERROR "README.md: a `<!-- repositorio -->` line without its `<!-- fin -->`")
  endif()
  math(EXPR hasta "${hasta} + 13")
  string(SUBSTRING "${texto_readme}" ${hasta} -1 texto_readme)
endwhile()
string(APPEND instalado "${texto_readme}")
# Where a part was taken out between two blank lines, one blank line stays.
string(REGEX REPLACE "\n\n\n+" "\n\n" instalado "${instalado}")
set(PRIMOS_README_INSTALADO "${PROJECT_BINARY_DIR}/README.md")
# Written as it is (file(CONFIGURE) would replace any ${...} or @...@ in it), and only when it
# changed, so that what depends on it is not made again for nothing.
set(anterior "")
if(EXISTS "${PRIMOS_README_INSTALADO}")
  file(READ "${PRIMOS_README_INSTALADO}" anterior)
endif()
if(NOT anterior STREQUAL instalado)
  file(WRITE "${PRIMOS_README_INSTALADO}" "${instalado}")
endif()
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${PROJECT_SOURCE_DIR}/README.md")
