# Staging of the runnable root (build/root): bundles with Contents/{Info.plist,Resources,...}.
# kep_stage_files(TARGET <target> DEST <path inside the root> FILES <files...>) copies files into the
# staged root whenever they change; every staging target hangs off the umbrella target "stage".
add_custom_target(stage ALL)

function(kep_stage_files)
  cmake_parse_arguments(ARG "" "TARGET;DEST" "FILES" ${ARGN})
  set(outputs)
  foreach(src ${ARG_FILES})
    get_filename_component(file_name ${src} NAME)
    set(out "${KEP_STAGE_ROOT}/${ARG_DEST}/${file_name}")
    add_custom_command(OUTPUT "${out}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${KEP_STAGE_ROOT}/${ARG_DEST}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${src}" "${out}"
      DEPENDS "${src}" VERBATIM)
    list(APPEND outputs "${out}")
  endforeach()
  add_custom_target(${ARG_TARGET} DEPENDS ${outputs})
  add_dependencies(stage ${ARG_TARGET})
endfunction()

# kep_stage_bundle(TARGET <target> CONTENTS <Contents folder> INFO_PLIST <file> EXECUTABLE <target>)
# stages a bundle's Info.plist and its executable (a program or a loadable module, whose file name
# is its target's name) as Contents/MacOS/<executable>, under the umbrella target "stage".
function(kep_stage_bundle)
  cmake_parse_arguments(ARG "" "TARGET;CONTENTS;INFO_PLIST;EXECUTABLE" "" ${ARGN})
  set(program "${ARG_CONTENTS}/MacOS/${ARG_EXECUTABLE}")
  add_custom_command(OUTPUT "${ARG_CONTENTS}/Info.plist"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${ARG_CONTENTS}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${ARG_INFO_PLIST}" "${ARG_CONTENTS}/Info.plist"
    DEPENDS "${ARG_INFO_PLIST}" VERBATIM)
  add_custom_command(OUTPUT "${program}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${ARG_CONTENTS}/MacOS"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${ARG_EXECUTABLE}> "${program}"
    DEPENDS ${ARG_EXECUTABLE} VERBATIM)
  add_custom_target(${ARG_TARGET} DEPENDS "${ARG_CONTENTS}/Info.plist" "${program}")
  add_dependencies(stage ${ARG_TARGET})
endfunction()
