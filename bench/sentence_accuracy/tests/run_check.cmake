# The tool end to end on three sentences: it starts the staged service and the engine, scores
# every converter over all three, writes each sentence with the converters' outputs on request,
# and refuses a set it cannot read.
#   cmake -DTOOL=... -DSET=... -P run_check.cmake
execute_process(COMMAND ${TOOL} ${SET} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "sentence_accuracy ended with ${rc}:\n${out}\n${err}")
endif()
foreach(converter service engine)
  if(NOT out MATCHES "(^|\n)${converter}: 3 sentences, 23 characters; character accuracy [0-9.]+%, exact sentences [0-3] ")
    message(FATAL_ERROR "no score for ${converter}:\n${out}")
  endif()
endforeach()
if(out MATCHES "not run|left out")
  message(FATAL_ERROR "a converter or a sentence was left out:\n${out}")
endif()

# --outputs: a line per sentence, the sentence then one output per converter run.
get_filename_component(outputs "${TOOL}.outputs.tsv" ABSOLUTE)
file(REMOVE ${outputs})
execute_process(COMMAND ${TOOL} --only service --outputs ${outputs} ${SET} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${outputs})
  message(FATAL_ERROR "no outputs written (${rc}):\n${out}\n${err}")
endif()
file(STRINGS ${SET} sentences ENCODING UTF-8)
file(STRINGS ${outputs} lines ENCODING UTF-8)
file(REMOVE ${outputs})
list(LENGTH lines count)
if(NOT count EQUAL 3)
  message(FATAL_ERROR "expected 3 lines of outputs, got ${count}: ${lines}")
endif()
foreach(index RANGE 2)
  list(GET sentences ${index} sentence)
  list(GET lines ${index} line)
  if(NOT line MATCHES "^${sentence}\t[^\t]+$")
    message(FATAL_ERROR "line ${index} is not the sentence and the service's output: ${line}")
  endif()
endforeach()

execute_process(COMMAND ${TOOL} ${SET}.missing RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "cannot read")
  message(FATAL_ERROR "a missing set was taken (${rc}): ${out}${err}")
endif()
