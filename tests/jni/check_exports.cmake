# Fails unless libhophome.so exports exactly the names in EXPECTED (a
# semicolon list) among its own symbols: the host's entry points and nothing
# of the core, the engine or the libraries they use.
execute_process(COMMAND nm -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(exported)
foreach(line ${lines})
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] +" "" name "${line}")
  list(APPEND exported ${name})
endforeach()
list(SORT exported)
set(want ${EXPECTED})
list(SORT want)
if(NOT exported STREQUAL want)
  set(extra ${exported})
  list(REMOVE_ITEM extra ${want})
  set(missing ${want})
  list(REMOVE_ITEM missing ${exported})
  message(FATAL_ERROR "${LIBRARY} exports what it should not: [${extra}]; "
                      "lacks: [${missing}]\n${symbols}")
endif()
list(LENGTH exported n)
message(STATUS "exports: exactly the ${n} entry points")
