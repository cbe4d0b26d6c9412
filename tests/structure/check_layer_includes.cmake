cmake_minimum_required(VERSION 3.25)
# Compiles one probe per header: each in SEES must compile with INCLUDE_DIRS, each in
# MUST_NOT_SEE must fail to, for want of the header itself. Every header of the project's own
# (a path with a folder) must exist under SOURCE_DIR.
string(REPLACE "|" ";" include_dirs "${INCLUDE_DIRS}")
set(flags -std=c++20 -fsyntax-only)
foreach(dir IN LISTS include_dirs)
  list(APPEND flags "-I${dir}")
endforeach()
file(MAKE_DIRECTORY "${WORK_DIR}")

set(failures "")
foreach(header IN LISTS SEES MUST_NOT_SEE)
  # A header of the project's own that is not there would fail to compile for that reason alone.
  if(header MATCHES "/" AND NOT EXISTS "${SOURCE_DIR}/${header}")
    string(APPEND failures "${header} does not exist: the probe would check nothing\n")
    continue()
  endif()
  string(MAKE_C_IDENTIFIER "${header}" name)
  set(probe "${WORK_DIR}/${name}.cpp")
  file(WRITE "${probe}" "#include \"${header}\"\n")
  execute_process(COMMAND ${COMPILER} ${flags} "${probe}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(header IN_LIST SEES)
    if(NOT result EQUAL 0)
      string(APPEND failures "${header} does not compile for this layer:\n${output}\n")
    endif()
  elseif(result EQUAL 0)
    string(APPEND failures "${header} is visible to this layer, and must not be\n")
  elseif(NOT output MATCHES "${header}")
    string(APPEND failures "${header} failed for another reason than not being found:\n${output}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "include directories: ${include_dirs}")
