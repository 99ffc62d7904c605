# Compiles the host's Java declarations with the phone host (PhoneHost.java)
# and runs it twice in fresh JVMs on one storage directory: the first launch
# plays through to a result, the next one checks what the first left behind.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/classes ${WORK}/storage)
file(GLOB_RECURSE sources ${HOST_JAVA}/*.java)
execute_process(COMMAND ${JAVAC} -d ${WORK}/classes ${sources} ${HOST} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "javac failed")
endif()
foreach(phase first next)
  execute_process(COMMAND ${JAVA} -Xcheck:jni -Djava.library.path=${LIBDIR}:${HELPERDIR}
                          -cp ${WORK}/classes PhoneHost ${phase} ${WORK}/storage ${RESOURCES}
                          ${SHOWCASE} ${SOURCE}/assets/showcase/builtin/zzz.xml
                          ${SOURCE}/assets/showcase/download/zzz.xml
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message(STATUS "${phase}:\n${out}${err}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the phone host's ${phase} launch failed")
  endif()
endforeach()
