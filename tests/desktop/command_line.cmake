# What the program says to a person at the command line, through the real
# program: --help and --version answer, an unknown language is refused with
# the list, a windowed start without a display ends at once with one line
# pointing to --headless, and a script's lines may end in a comment.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# run(NAME args...): the program's exit code, output and errors in NAME_rc,
# NAME_out and NAME_err; never more than 30 s (a hang fails the test).
function(run name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
    TIMEOUT 30)
  set(${name}_rc "${rc}" PARENT_SCOPE)
  set(${name}_out "${out}" PARENT_SCOPE)
  set(${name}_err "${err}" PARENT_SCOPE)
endfunction()

function(expect what)
  if(NOT (${ARGN}))
    message(FATAL_ERROR "${what}")
  endif()
endfunction()

run(help ${HOPHOME} --help)
expect("--help exits ${help_rc}" help_rc EQUAL 0)
foreach(want "--headless" "--script FILE" "--language CODE" "--storage DIR" "--version"
             "languages: [a-z ]*de" "languages: [a-z ]*ru" "tap X Y" "swipe X1 Y1 X2 Y2"
             "shot FILE.png" "# ")
  expect("--help does not say '${want}':\n${help_out}" help_out MATCHES "${want}")
endforeach()

run(version ${HOPHOME} --version)
expect("--version: exit ${version_rc}, '${version_out}'"
  version_rc EQUAL 0 AND version_out MATCHES "^hophome [0-9]+\\.[0-9]+\\.[0-9]+\n$")

foreach(code "xx" "pt_BR" "EN")
  run(language ${HOPHOME} --headless --storage ${WORK}/store --language ${code})
  expect("--language ${code}: exit ${language_rc}, '${language_err}'"
    NOT language_rc EQUAL 0 AND
    language_err MATCHES "unknown language '${code}' \\(languages: [a-z ]*en[a-z ]*\\)")
endforeach()
run(german ${HOPHOME} --headless --storage ${WORK}/store --language de)
expect("--language de: exit ${german_rc}: ${german_err}" german_rc EQUAL 0)

# No display at all: refused before SDL looks for one, in one line.
run(nodisplay ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
  --unset=SDL_VIDEODRIVER ${HOPHOME} --storage ${WORK}/store)
expect("no display: exit ${nodisplay_rc}, '${nodisplay_err}'"
  NOT nodisplay_rc EQUAL 0 AND nodisplay_err MATCHES "^hophome: [^\n]*no display[^\n]*--headless[^\n]*\n$")
# A display that cannot be opened: SDL's offscreen fallback is no window.
run(baddisplay ${CMAKE_COMMAND} -E env DISPLAY=:7391 --unset=WAYLAND_DISPLAY
  --unset=SDL_VIDEODRIVER XDG_RUNTIME_DIR=${WORK} ${HOPHOME} --storage ${WORK}/store)
expect("a display that cannot be opened: exit ${baddisplay_rc}, '${baddisplay_err}'"
  NOT baddisplay_rc EQUAL 0 AND baddisplay_err MATCHES "hophome: [^\n]*no display[^\n]*--headless")

file(WRITE ${WORK}/commented.script
  "# the start screen, then the splash\n"
  "wait 4   # long enough for the menu\n"
  "shot ${WORK}/menu.png  # what a player sees\n")
run(script ${HOPHOME} --headless --storage ${WORK}/store --script ${WORK}/commented.script)
expect("a script with comments: exit ${script_rc}: ${script_err}" script_rc EQUAL 0)
expect("a script with comments took no screenshot" EXISTS ${WORK}/menu.png)
