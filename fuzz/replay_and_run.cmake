# One deterministic fuzz run: the committed corpus SEEDS replayed, then RUNS
# executions in all from libFuzzer's seed SEED, new inputs kept in WORK
# (emptied first, so every run starts from the same corpus).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(corpora ${WORK})
if(IS_DIRECTORY ${SEEDS})
  list(APPEND corpora ${SEEDS})
endif()
execute_process(COMMAND ${TARGET} -seed=${SEED} -runs=${RUNS} -rss_limit_mb=2048 -timeout=60
                        -print_final_stats=1 -artifact_prefix=${WORK}- ${corpora}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TARGET} failed (${rc}):\n${err}")
endif()
string(REGEX MATCH "stat::number_of_executed_units: [0-9]+" executed "${err}")
string(REGEX MATCH "cov: [0-9]+" coverage "${err}")
message(STATUS "${executed}, ${coverage}")
