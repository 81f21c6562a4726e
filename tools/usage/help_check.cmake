# Runs "--help" of every program of the system in the build's bin folder (the kep-* tools and the
# bundle programs, IMKKEP*, KEP* and Kep*): each must exit 0 and print its usage, naming itself,
# on standard output and nothing on standard error. Every tools/kep-* folder must have given its
# program. A bundle program, which takes no arguments but those its starter gives, and a pane's
# icon tool must refuse an unknown option: exit 2, naming the argument, with its usage on
# standard error. Either way the program starts nothing and writes nothing: every program that starts serves a port or a lock in
# the runtime folder, so an empty runtime folder and home show that it did not.
# Usage: cmake -DBIN=<bin folder> -DTOOLS=<tools source folder> -DWORK=<scratch> -P help_check.cmake
cmake_policy(SET CMP0054 NEW)  # a quoted word is a word, not a variable's name
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home" "${WORK}/run")
file(CHMOD "${WORK}/run" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

file(GLOB tool_folders LIST_DIRECTORIES true RELATIVE "${TOOLS}" "${TOOLS}/kep-*")
foreach(folder ${tool_folders})
  if(IS_DIRECTORY "${TOOLS}/${folder}" AND NOT EXISTS "${BIN}/${folder}")
    message(FATAL_ERROR "tools/${folder} gave no program ${BIN}/${folder}")
  endif()
endforeach()

file(GLOB tools RELATIVE "${BIN}" "${BIN}/kep-*")
file(GLOB bundle_programs RELATIVE "${BIN}" "${BIN}/IMKKEP*" "${BIN}/KEP*" "${BIN}/Kep*")
set(failures "")
set(checked 0)

# Runs PROGRAM with ARGUMENT; a failure is added when the exit status is not EXPECTED_RC, the
# usage is not on the stream EXPECTED_ON ("out" or "err"), the other stream is not empty (or,
# for a refusal, standard error does not name the argument), or anything was written.
function(check_answer program argument expected_rc expected_on)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "HOME=${WORK}/home" "KEP_RUNTIME_DIR=${WORK}/run"
            "${BIN}/${program}" "${argument}"
    WORKING_DIRECTORY "${WORK}"
    TIMEOUT 60
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected_on STREQUAL "out")
    set(usage_text "${out}")
    set(other_ok FALSE)
    if(err STREQUAL "")
      set(other_ok TRUE)
    endif()
  else()
    set(usage_text "${err}")
    string(FIND "${err}" "'${argument}'" named)
    set(other_ok FALSE)
    if(out STREQUAL "" AND NOT named EQUAL -1)
      set(other_ok TRUE)
    endif()
  endif()
  string(REGEX MATCH "(^|\n)usage: [^\n]*${program}" usage_line "${usage_text}")
  # Asked for its usage or refused, a program does nothing else: no file written, no folder made.
  file(GLOB_RECURSE written RELATIVE "${WORK}" "${WORK}/*")
  if(NOT rc EQUAL expected_rc OR usage_line STREQUAL "" OR NOT other_ok OR NOT written STREQUAL "")
    set(failures "${failures}${program} ${argument}: exit ${rc}, wrote \"${written}\"\nstdout:\n${out}\nstderr:\n${err}\n"
        PARENT_SCOPE)
    file(REMOVE_RECURSE "${WORK}")
    file(MAKE_DIRECTORY "${WORK}/home" "${WORK}/run")
    file(CHMOD "${WORK}/run" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  endif()
endfunction()

foreach(program ${tools} ${bundle_programs})
  if(IS_DIRECTORY "${BIN}/${program}")
    continue()
  endif()
  check_answer(${program} --help 0 out)
  math(EXPR checked "${checked} + 1")
endforeach()
foreach(program ${bundle_programs})
  check_answer(${program} --no-such-argument 2 err)
endforeach()
# The panes' icon tools take one file name: an option they do not know is refused, and no
# picture of that name is written.
file(GLOB icon_tools RELATIVE "${BIN}" "${BIN}/kep-*-icon")
if(icon_tools STREQUAL "")
  set(failures "${failures}no kep-*-icon tool in ${BIN}\n")
endif()
foreach(program ${icon_tools})
  check_answer(${program} --no-such-option 2 err)
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no program in ${BIN}")
endif()
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "${checked} programs answer --help")
