# hophome --headless with a fresh storage directory: the start-up tasks run
# (directories made, the showcase request logged with "&version=0") and the
# program exits cleanly; a bad option prints the usage and exits non-zero.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${HOPHOME} --headless --frames 3 --storage ${WORK}/store
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "hophome --headless failed (${rc}): ${err}")
endif()
set(self ${WORK}/store/org.hophome.game)
if(NOT IS_DIRECTORY ${self}/More)
  message(FATAL_ERROR "the start-up tasks did not make ${self}/More")
endif()
file(READ ${self}/host.log log)
if(NOT log MATCHES "@download@ [^\n]*/more/start.php\\?app=org.hophome.game&[^\n]*&version=0,[^\n]*More/more.zip")
  message(FATAL_ERROR "no showcase request in the host log:\n${log}")
endif()
foreach(bad "--no-such-option" "--storage" "--language;../x" "--clock;soon" "--clock;-5"
    "--clock;99999999999")
  execute_process(COMMAND ${HOPHOME} ${bad} RESULT_VARIABLE rc OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  if(rc EQUAL 0 OR NOT err MATCHES "usage")
    message(FATAL_ERROR "hophome ${bad}: exit ${rc}, want non-zero with the usage")
  endif()
endforeach()
