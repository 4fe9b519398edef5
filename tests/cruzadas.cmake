# The tests of a cross build (presets s390x, arm64, i386, powerpc and mipsel), run under qemu-user as the
# toolchain's CMAKE_CROSSCOMPILING_EMULATOR: the engine's tests that need nothing beyond the
# toolchain, with GoogleTest built here from Debian's sources by the cross compiler.
#
# Left out: prueba_oraculo (no libprimesieve for the target), and the tests that start the
# program as a process or at a terminal: a test under qemu-user cannot start a program of
# the target's own without binfmt_misc. The `pruebas` tree runs the cross-built programs
# under qemu instead and compares them with the native one (prueba_arquitecturas).
set(PRIMOS_GOOGLETEST_FUENTE /usr/src/googletest
    CACHE PATH "GoogleTest's sources (Debian's googletest), built by the cross compiler")
set(BUILD_GMOCK OFF)
set(INSTALL_GTEST OFF)
add_subdirectory(${PRIMOS_GOOGLETEST_FUENTE} googletest EXCLUDE_FROM_ALL)
# Not this project's code: its warnings are not errors here.
set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
include(GoogleTest)

add_library(referencias STATIC referencia.cpp)
target_include_directories(referencias PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
add_library(conductores STATIC proceso.cpp terminal.cpp)
target_include_directories(conductores PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

# A test program of the engine; the arguments after the name go to gtest_discover_tests
# (a TEST_FILTER for the tests left out).
function(prueba_cruzada nombre)
  add_executable(${nombre} ${nombre}.cpp)
  target_link_libraries(${nombre} PRIVATE plataforma dobles referencias conductores GTest::gtest_main)
  # Some of these programs also hold process tests, filtered out here; they name the program.
  target_compile_definitions(${nombre} PRIVATE PRIMOS_PROGRAMA="$<TARGET_FILE:primos>")
  gtest_discover_tests(${nombre} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600 ${ARGN})
endfunction()

prueba_cruzada(prueba_busqueda)
prueba_cruzada(prueba_procesadores TEST_FILTER "-Plataforma.*")
# The brute-force reference is the same on every machine, and slow under qemu (about 2 min
# to 6002): cut short, as under the sanitizers.
target_compile_definitions(prueba_busqueda PRIVATE PRIMOS_LITERAL_HASTA=1202)
prueba_cruzada(prueba_criba)
# The heap's memory on the target's alignments, with the real toma_bytes.
prueba_cruzada(prueba_toma)
prueba_cruzada(prueba_linea)
prueba_cruzada(prueba_dialogo)
prueba_cruzada(prueba_desenlace)
target_sources(prueba_desenlace PRIVATE cuenta_reservas.cpp)
prueba_cruzada(prueba_bordes TEST_FILTER "-*BordeEnProceso*")
prueba_cruzada(prueba_avance TEST_FILTER "TextoAvance.*:InformaAvance.*")
target_sources(prueba_avance PRIVATE cuenta_reservas.cpp)
# The listing's setup with each allocation refused in turn, at the target's word size.
prueba_cruzada(prueba_memoria TEST_FILTER "SinMemoria.*:HilosRehusados.*")
target_sources(prueba_memoria PRIVATE cuenta_reservas.cpp rehusa_hilos.cpp)
# The relay's forced schedules, and listings whose other threads get no processor.
prueba_cruzada(prueba_relevo)
prueba_cruzada(prueba_rezagado)
target_sources(prueba_rezagado PRIVATE rehusa_hilos.cpp)
