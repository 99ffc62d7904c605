# hophome --showcase twice on a fresh storage directory: the first launch asks
# with "&version=0" and the host places the folder's showcase in More/; the
# second launch asks with the showcase's version. A missing folder reports a
# failed download and leaves More/ empty.
file(REMOVE_RECURSE ${WORK})
set(self ${WORK}/store/org.hophome.game)
function(launch showcase)
  execute_process(COMMAND ${HOPHOME} --headless --frames 3 --storage ${WORK}/store
                          --showcase ${showcase}
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "hophome --showcase ${showcase} failed (${rc}): ${err}")
  endif()
endfunction()

launch(${WORK}/no-such-folder)
if(EXISTS ${self}/More/startitems.pkg OR EXISTS ${self}/More/zzz.txt.cpt)
  message(FATAL_ERROR "a missing showcase folder changed More/")
endif()
file(READ ${self}/host.log log)
if(NOT log MATCHES "answer download [^\n]*&version=0 0")
  message(FATAL_ERROR "a missing showcase folder was not reported as failed:\n${log}")
endif()

file(REMOVE ${self}/host.log)
launch(${SHOWCASE})
file(READ ${self}/host.log log)
if(NOT log MATCHES "@download@ [^\n]*&version=0,[^\n]*More/more.zip")
  message(FATAL_ERROR "the first launch did not ask with version 0:\n${log}")
endif()
if(NOT log MATCHES "answer download [^\n]*&version=0 1")
  message(FATAL_ERROR "the showcase download was not reported done:\n${log}")
endif()
foreach(f startitems.pkg zzz.txt.cpt)
  file(SHA256 ${SHOWCASE}/${f} want)
  file(SHA256 ${self}/More/${f} got)
  if(NOT want STREQUAL got)
    message(FATAL_ERROR "More/${f} is not the showcase's")
  endif()
endforeach()

file(REMOVE ${self}/host.log)
launch(${SHOWCASE})
file(READ ${self}/host.log log)
if(NOT log MATCHES "@download@ [^\n]*&version=2,")
  message(FATAL_ERROR "the next launch did not ask with the downloaded version:\n${log}")
endif()

# The same with both folders given relatively (to the working directory): the
# showcase is found and the next launch reads what the first placed.
file(MAKE_DIRECTORY ${WORK}/rel/src)
file(COPY ${SHOWCASE}/startitems.pkg ${SHOWCASE}/zzz.txt.cpt DESTINATION ${WORK}/rel/src)
set(relself ${WORK}/rel/store/org.hophome.game)
foreach(round first next)
  execute_process(COMMAND ${HOPHOME} --headless --frames 3 --storage store --showcase src
    WORKING_DIRECTORY ${WORK}/rel RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "hophome --storage store --showcase src failed (${rc}): ${err}")
  endif()
endforeach()
file(READ ${relself}/host.log log)
if(NOT log MATCHES "answer download [^\n]*&version=0 1")
  message(FATAL_ERROR "a relative showcase folder was not served:\n${log}")
endif()
if(NOT log MATCHES "@download@ [^\n]*&version=2,")
  message(FATAL_ERROR "the next launch did not read the downloaded version:\n${log}")
endif()
