# Compiles the host's Java declarations with a small caller and runs it against
# libhophome.so in a fresh JVM.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/classes ${WORK}/storage)
file(GLOB_RECURSE sources ${HOST_JAVA}/*.java)
execute_process(COMMAND ${JAVAC} -d ${WORK}/classes ${sources} ${CHECK}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "javac failed")
endif()
execute_process(COMMAND ${JAVA} -Xcheck:jni -Djava.library.path=${LIBDIR} -cp ${WORK}/classes
  HostCheck ${WORK}/storage RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the Java host could not drive libhophome.so")
endif()
