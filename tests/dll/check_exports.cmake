# Checks that the shared library LIB exports exactly LibMain,
# eng_StartThread and eng_ProcessMessage.
execute_process(COMMAND nm -D --defined-only ${LIB}
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(names)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* " "" name "${line}")
  list(APPEND names ${name})
endforeach()
list(SORT names)
set(expected LibMain eng_ProcessMessage eng_StartThread)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exports: '${names}', expected '${expected}'")
endif()
message(STATUS "exports: ${names}")
