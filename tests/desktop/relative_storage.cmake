# Two launches of hophome on a relative --storage keep the progress: the first
# wins Easy 1, the second opens Easy 2, goes back to the picker and the main
# menu (the picker saves as it goes). The save file must still hold level 1's
# win, and the second launch must not have started as a first run.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/win.txt "wait 0.5\nswipe 462 445 462 295 0.2\nwait 3\n")
file(WRITE ${WORK}/back.txt "wait 0.5\nkey back\nwait 0.3\nkey back\nwait 0.3\n")
function(launch level script)
  execute_process(COMMAND ${HOPHOME} --headless --storage st --level ${level} --script ${script}
    WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "hophome --storage st --level ${level} failed (${rc}): ${err}")
  endif()
endfunction()
set(save ${WORK}/st/org.hophome.game/save.dat)
# The homed byte of Easy 1's record: after the 8-byte head, 1200 bytes into
# the progress block.
function(level_one_won out)
  file(READ ${save} homed OFFSET 1208 LIMIT 1 HEX)
  set(${out} ${homed} PARENT_SCOPE)
endfunction()

launch(Easy:1 win.txt)
if(NOT EXISTS ${save})
  message(FATAL_ERROR "the first launch wrote no ${save}")
endif()
level_one_won(first)
if(NOT first STREQUAL "01")
  message(FATAL_ERROR "the first launch did not record Easy 1's win")
endif()
launch(Easy:2 back.txt)
level_one_won(second)
if(NOT second STREQUAL "01")
  message(FATAL_ERROR "the second launch lost Easy 1's win (it started as a first run)")
endif()
file(SIZE ${save} size)
if(NOT size EQUAL 14148)
  message(FATAL_ERROR "save file of ${size} bytes")
endif()
