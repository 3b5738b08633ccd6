# cmake -DROOT=<source tree> -P cmake/CheckLayers.cmake
# Fails when a library's sources include a header of a library it may not use. Each folder
# (longest match wins) names the folders its "..." includes may reach besides its own; the
# graph is the one docs/ARCHITECTURE.md draws, and follows the libraries' link lines.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers: pass -DROOT=<source tree>")
endif()

set(_layers
  "src/platform="
  "src/platform/ui=src/platform"
  "src/platform/ui/audio=src/platform/ui"
  "src/platform/web=src/platform/ui"
  "src/protocol=src/platform"
  "src/shell=src/protocol,src/platform/ui,src/platform"
  "src/realtime=src/shell,src/protocol,src/platform/ui,src/platform"
  "src/query=src/realtime,src/shell,src/protocol,src/platform/ui,src/platform"
  "src/services=src/shell,src/protocol,src/platform/ui,src/platform"
  "sim=src/protocol,src/platform"
  "src/app=src/query,src/realtime,src/services,src/shell,src/protocol,src/platform/ui,src/platform")

set(_dirs "")
foreach(_l IN LISTS _layers)
  string(FIND "${_l}" "=" _eq)
  string(SUBSTRING "${_l}" 0 ${_eq} _dir)
  math(EXPR _eq "${_eq} + 1")
  string(SUBSTRING "${_l}" ${_eq} -1 _allowed)
  string(REPLACE "," ";" _allowed "${_allowed}")
  set(_allowed_${_dir} "${_dir};${_allowed}")
  list(APPEND _dirs "${_dir}")
endforeach()

# The folder a path (relative to ROOT) belongs to, longest match; empty outside every folder.
function(_layer_of path out)
  set(_best "")
  string(LENGTH "" _best_len)
  foreach(_d IN LISTS _dirs)
    string(LENGTH "${_d}/" _n)
    string(LENGTH "${path}" _pn)
    if(_pn GREATER _n)
      string(SUBSTRING "${path}" 0 ${_n} _head)
      if(_head STREQUAL "${_d}/" AND _n GREATER _best_len)
        set(_best "${_d}")
        set(_best_len ${_n})
      endif()
    endif()
  endforeach()
  set(${out} "${_best}" PARENT_SCOPE)
endfunction()

set(_bad 0)
file(GLOB_RECURSE _files RELATIVE "${ROOT}" "${ROOT}/src/*.h" "${ROOT}/src/*.cpp" "${ROOT}/sim/*.h" "${ROOT}/sim/*.cpp")
foreach(_f IN LISTS _files)
  _layer_of("${_f}" _from)
  if(NOT _from)
    continue()
  endif()
  get_filename_component(_fdir "${_f}" DIRECTORY)
  file(STRINGS "${ROOT}/${_f}" _incs REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(_line IN LISTS _incs)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" _inc "${_line}")
    # Resolved as the compiler does: beside the file ("..." only), then src/, then the tree's root.
    set(_bases "src" ".")
    if(_line MATCHES "include[ \t]*\"")
      set(_bases "${_fdir}" "src" ".")
    endif()
    set(_target "")
    foreach(_base IN LISTS _bases)
      if(EXISTS "${ROOT}/${_base}/${_inc}")
        file(RELATIVE_PATH _target "${ROOT}" "${ROOT}/${_base}/${_inc}")
        break()
      endif()
    endforeach()
    if(NOT _target)
      continue()   # a system header, or generated (moc)
    endif()
    _layer_of("${_target}" _to)
    if(_to AND NOT _to IN_LIST _allowed_${_from})
      message(SEND_ERROR "${_f}: includes ${_inc} (${_to}), which ${_from} may not use")
      math(EXPR _bad "${_bad} + 1")
    endif()
  endforeach()
endforeach()
if(_bad GREATER 0)
  message(FATAL_ERROR "CheckLayers: ${_bad} include(s) against the library graph")
endif()
list(LENGTH _files _n)
message(STATUS "CheckLayers: ${_n} files follow the library graph")
