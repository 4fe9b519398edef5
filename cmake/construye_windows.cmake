# Brings build/windows/primos.exe up to date for the tests that run it under Wine:
# configures the `windows` preset the first time, then builds it. Run with cmake -P from
# the source folder.
if(NOT EXISTS build/windows/CMakeCache.txt)
  execute_process(COMMAND ${CMAKE_COMMAND} --preset windows OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build --preset windows COMMAND_ERROR_IS_FATAL ANY)
