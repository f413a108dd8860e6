# qel_add_module(<target> OUTPUT_NAME <file name without .so>
#                EXPORTS <symbol>... [DIRECTORY <dir>] SOURCES <file>...)
#
# Builds one self-contained shared object that exports exactly the named
# factory symbols: hidden visibility keeps our own code in, the version script
# keeps in what the standard library's templates would export, and
# --no-undefined catches a missing kernel piece at link time.
function(qel_add_module target)
  cmake_parse_arguments(arg "" "OUTPUT_NAME;DIRECTORY" "EXPORTS;SOURCES" ${ARGN})
  if(NOT arg_OUTPUT_NAME)
    set(arg_OUTPUT_NAME ${target})
  endif()
  if(NOT arg_DIRECTORY)
    set(arg_DIRECTORY ${QEL_ROOT_DIR}/bin)
  endif()

  set(script "{\n")
  if(arg_EXPORTS)
    string(APPEND script "  global:\n")
    foreach(symbol ${arg_EXPORTS})
      string(APPEND script "    ${symbol};\n")
    endforeach()
  endif()
  string(APPEND script "  local: *;\n};\n")
  set(script_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  file(WRITE ${script_file} "${script}")

  add_library(${target} MODULE ${arg_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".so" OUTPUT_NAME ${arg_OUTPUT_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${arg_DIRECTORY}
    LINK_DEPENDS ${script_file})
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${script_file} -Wl,--no-undefined)

  # Recorded for the test that reads every module's dynamic symbol table.
  set_property(GLOBAL APPEND PROPERTY QEL_MODULES ${target})
  set_property(TARGET ${target} PROPERTY QEL_EXPORTS "${arg_EXPORTS}")
endfunction()
