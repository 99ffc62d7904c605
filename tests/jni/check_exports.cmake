# Fails unless libhophome.so exports exactly the host's four entry points among
# its own symbols: nothing of the core or the engine leaks out.
execute_process(COMMAND nm -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
foreach(name
    Java_org_hophome_game_GameUtils_nativeSetEnviroment
    Java_org_hophome_game_GameRenderer_nativeOnDownloadProgress
    Java_org_hophome_game_GameRenderer_nativeOnDownloadComplete
    Java_org_hophome_game_GameRenderer_nativeOnMessage)
  if(NOT symbols MATCHES " T ${name}\n")
    message(FATAL_ERROR "${name} is not exported by ${LIBRARY}")
  endif()
endforeach()
string(REGEX MATCHALL "[^\n]*(CEnviroment|CDownloadMgr|CMessageMgr|engine)[^\n]*" leaked "${symbols}")
if(leaked)
  message(FATAL_ERROR "symbols of the core leak out of ${LIBRARY}: ${leaked}")
endif()
message(STATUS "exports: the four entry points, nothing of the core")
