# Runs "--help" of every kep-* program in the build's bin folder: each must exit 0 and print its
# usage, naming itself, on standard output and nothing on standard error. Every tools/kep-*
# folder must have given its program.
# Usage: cmake -DBIN=<bin folder> -DTOOLS=<tools source folder> -DWORK=<scratch> -P help_check.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home" "${WORK}/run")
file(CHMOD "${WORK}/run" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

file(GLOB tool_folders LIST_DIRECTORIES true RELATIVE "${TOOLS}" "${TOOLS}/kep-*")
foreach(folder ${tool_folders})
  if(IS_DIRECTORY "${TOOLS}/${folder}" AND NOT EXISTS "${BIN}/${folder}")
    message(FATAL_ERROR "tools/${folder} gave no program ${BIN}/${folder}")
  endif()
endforeach()

file(GLOB programs RELATIVE "${BIN}" "${BIN}/kep-*")
set(failures "")
set(checked 0)
foreach(program ${programs})
  if(IS_DIRECTORY "${BIN}/${program}")
    continue()
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "HOME=${WORK}/home" "KEP_RUNTIME_DIR=${WORK}/run"
            "${BIN}/${program}" --help
    WORKING_DIRECTORY "${WORK}"
    TIMEOUT 60
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX MATCH "(^|\n)usage: [^\n]*${program}" usage_line "${out}")
  # Asked for its usage, a program does nothing else: no file written, no folder made.
  file(GLOB_RECURSE written RELATIVE "${WORK}" "${WORK}/*")
  if(NOT rc EQUAL 0 OR usage_line STREQUAL "" OR NOT err STREQUAL "" OR NOT written STREQUAL "")
    string(APPEND failures "${program} --help: exit ${rc}, wrote \"${written}\"\n"
                           "stdout:\n${out}\nstderr:\n${err}\n")
    file(REMOVE_RECURSE "${WORK}")
    file(MAKE_DIRECTORY "${WORK}/home" "${WORK}/run")
    file(CHMOD "${WORK}/run" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  endif()
  math(EXPR checked "${checked} + 1")
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no kep-* program in ${BIN}")
endif()
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "${checked} programs answer --help")
