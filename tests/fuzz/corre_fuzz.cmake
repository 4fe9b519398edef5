# Runs a fuzz target for a bounded time: PRIMOS_FUZZ_SEGUNDOS seconds, 60 by default, with
# the target's own libFuzzer options (OPCIONES, a list). It works on a fresh copy of the
# seeds, so the inputs it finds stay in the build tree; the full log is kept beside that
# copy and its final figures are printed.
if(DEFINED ENV{PRIMOS_FUZZ_SEGUNDOS})
  set(segundos "$ENV{PRIMOS_FUZZ_SEGUNDOS}")
else()
  set(segundos 60)
endif()

file(REMOVE_RECURSE "${TRABAJO}")
file(MAKE_DIRECTORY "${TRABAJO}/corpus" "${TRABAJO}/hallazgos")
file(COPY "${SEMILLAS}/" DESTINATION "${TRABAJO}/corpus")

# -timeout turns a single input that runs for seconds into a failure (a hang).
execute_process(
  COMMAND "${OBJETIVO}" -max_total_time=${segundos} -timeout=10 -print_final_stats=1 ${OPCIONES}
          "-artifact_prefix=${TRABAJO}/hallazgos/" "${TRABAJO}/corpus"
  RESULT_VARIABLE resultado
  OUTPUT_FILE "${TRABAJO}/registro.txt"
  ERROR_FILE "${TRABAJO}/registro.txt")

file(STRINGS "${TRABAJO}/registro.txt" resumen
     REGEX "^(#[0-9]+[ \t]+DONE|Done|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)")
foreach(linea IN LISTS resumen)
  message("${linea}")
endforeach()
if(NOT resultado EQUAL 0)
  file(STRINGS "${TRABAJO}/registro.txt" registro)
  list(LENGTH registro lineas)
  set(desde 0)
  if(lineas GREATER 60)
    math(EXPR desde "${lineas} - 60")
  endif()
  list(SUBLIST registro ${desde} -1 final)
  list(JOIN final "\n" final)
  message(FATAL_ERROR "${final}\nthe fuzz target failed (${resultado}); the input is in ${TRABAJO}/hallazgos")
endif()
