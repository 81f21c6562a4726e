# One precompiled header of the standard headers most of the tree includes, compiled once and
# used by every C++ target (clang only, like the test suites' header: GCC loads a precompiled
# header slower than it parses one). Each source then skips re-parsing <string>, <vector>,
# <filesystem>... which are most of a small file's compile time. A header is shared only between
# compiles whose code-generation options match, so there are two: one for position-dependent
# code and one for position-independent code (loadable modules and the libraries they link).
# Targets compiled with their own optimisation level or symbol visibility keep parsing headers.

set(KEP_SHARED_PCH_HEADERS
  <algorithm> <array> <atomic> <cerrno> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <set> <string>
  <string_view> <system_error> <thread> <utility> <vector>)

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(KEP_SHARED_PCH ON)
  # A header is refused by a compile whose thread support differs from its own, and most of the
  # tree links threads anyway: every compile takes -pthread.
  add_compile_options(-pthread)
else()
  set(KEP_SHARED_PCH OFF)
endif()

# kep_shared_pch_target(NAME [PIC] [HEADERS <more headers...>] [LIBS <targets...>]) makes an
# object library whose only job is to own a precompiled header others reuse.
function(kep_shared_pch_target name)
  cmake_parse_arguments(ARG "PIC" "" "HEADERS;LIBS" ${ARGN})
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ${ARG_PIC})
  target_precompile_headers(${name} PRIVATE ${KEP_SHARED_PCH_HEADERS} ${ARG_HEADERS})
  if(ARG_LIBS)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  endif()
endfunction()

function(_kep_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    _kep_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_kep_compiles_cxx target out)
  get_target_property(sources ${target} SOURCES)
  set(${out} OFF PARENT_SCOPE)
  foreach(source ${sources})
    if(source MATCHES "\\.(cpp|cc|cxx)$")
      set(${out} ON PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# Gives every eligible C++ target of the tree the shared header; called once every folder is in.
function(kep_apply_shared_pch)
  if(NOT KEP_SHARED_PCH)
    return()
  endif()
  kep_shared_pch_target(kep_std_pch)
  kep_shared_pch_target(kep_std_pch_pic PIC)
  _kep_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       OR target MATCHES "^kep_(std|test)_pch")
      continue()
    endif()
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(options ${target} COMPILE_OPTIONS)
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    if(own OR reused OR visibility OR "${options}" MATCHES "-O[0-9s]")
      continue()
    endif()
    _kep_compiles_cxx(${target} cxx)
    if(NOT cxx)
      continue()
    endif()
    get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
    if(pic OR type MATCHES "^(SHARED|MODULE)_LIBRARY$")
      target_precompile_headers(${target} REUSE_FROM kep_std_pch_pic)
    else()
      target_precompile_headers(${target} REUSE_FROM kep_std_pch)
    endif()
  endforeach()
endfunction()
