# A seed replays: two soak runs of one seed end with the same digest of every
# action and frame, so a failure's seed is enough to see it again.
foreach(run 1 2)
  execute_process(COMMAND ${AUTOPLAY} soak --seed ${SEED} --minutes ${MINUTES}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "soak run ${run} failed (${rc}):\n${out}${err}")
  endif()
  string(REGEX MATCH "digest [0-9a-f]+" digest${run} "${out}")
  if(NOT digest${run})
    message(FATAL_ERROR "soak run ${run} printed no digest:\n${out}")
  endif()
endforeach()
if(NOT digest1 STREQUAL digest2)
  message(FATAL_ERROR "seed ${SEED} played two different games: ${digest1}, ${digest2}")
endif()
message(STATUS "seed ${SEED}: ${digest1} twice")
