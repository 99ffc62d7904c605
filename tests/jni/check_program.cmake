# Fails unless the desktop program PROGRAM loads libhophome.so and holds none
# of the game itself: what the desktop and headless tests run is the library.
execute_process(COMMAND readelf -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT dynamic MATCHES "NEEDED[^\n]*\\[libhophome\\.so\\]")
  message(FATAL_ERROR "${PROGRAM} does not load libhophome.so:\n${dynamic}")
endif()
execute_process(COMMAND nm -C --defined-only ${PROGRAM} OUTPUT_VARIABLE symbols)
string(REGEX MATCHALL "[^\n]*(CSceneMgr|GameApp|engine::)[^\n]*" inside "${symbols}")
if(inside)
  message(FATAL_ERROR "${PROGRAM} holds code of the game: ${inside}")
endif()
message(STATUS "${PROGRAM} runs the game from libhophome.so")
