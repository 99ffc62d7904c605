# cmake --install into a fresh prefix puts the program, its library, its
# resources, the desktop entry, icons and AppStream metadata in place, and the
# installed program runs headless from a working directory of its own, with
# the installed library and resources.
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}): ${err}")
endif()
foreach(file games/hophome ${LIBDIR}/libhophome.so
             share/hophome/Resources/en.xml.cpt share/hophome/Resources/font.ttf.cpt
             share/hophome/demo/demo.plist
             share/applications/org.hophome.game.desktop
             share/metainfo/org.hophome.game.metainfo.xml
             share/icons/hicolor/scalable/apps/org.hophome.game.svg
             share/icons/hicolor/48x48/apps/org.hophome.game.png
             share/icons/hicolor/256x256/apps/org.hophome.game.png
             share/doc/hophome/copyright)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "cmake --install did not put ${file} under the prefix")
  endif()
endforeach()

# EMULATOR: the command that runs the target's programs (a cross build's
# qemu-user), empty when they run here.
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")

# The installed program loads the installed library, not the build tree's.
if(emulator)
  # ldd is the build machine's; the target's own loader lists the libraries
  # when its environment asks (qemu-user's -E sets the guest's).
  execute_process(COMMAND ${emulator} -E LD_TRACE_LOADED_OBJECTS=1 ${prefix}/games/hophome
    OUTPUT_VARIABLE libs)
else()
  execute_process(COMMAND ldd ${prefix}/games/hophome OUTPUT_VARIABLE libs)
endif()
if(NOT libs MATCHES "libhophome.so => ${prefix}/games/../${LIBDIR}/libhophome.so")
  message(FATAL_ERROR "the installed program does not load ${prefix}/${LIBDIR}/libhophome.so:\n${libs}")
endif()

# From elsewhere, to the menu, with a screenshot of it.
file(MAKE_DIRECTORY ${WORK}/elsewhere)
file(WRITE ${WORK}/menu.script "wait 4\nshot ${WORK}/menu.png\n")
execute_process(COMMAND ${emulator} ${prefix}/games/hophome --headless --storage ${WORK}/store
                        --script ${WORK}/menu.script
  WORKING_DIRECTORY ${WORK}/elsewhere RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
  TIMEOUT 120)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/menu.png)
  message(FATAL_ERROR "the installed program failed (${rc}): ${err}")
endif()
# Every resource was found: a missing one would have been logged.
if(err MATCHES "cannot|not found|no dictionary|missing")
  message(FATAL_ERROR "the installed program missed resources:\n${err}")
endif()
