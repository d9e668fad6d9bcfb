# The adaptive tone filter's parameter blocks from their text sources, built with tdgtool at build
# time (the pattern of devices/tables/TableTools.cmake).

# ql_build_tdg_params(<target> SOURCE <plist> OUTPUT <file>)
#   A custom target that builds <file>; its QL_TDG_PARAMS_FILE property names the file.
function(ql_build_tdg_params target)
  cmake_parse_arguments(T "" "SOURCE;OUTPUT" "" ${ARGN})
  if(NOT T_SOURCE OR NOT T_OUTPUT)
    message(FATAL_ERROR "ql_build_tdg_params(${target}): SOURCE and OUTPUT are required")
  endif()
  if(NOT IS_ABSOLUTE ${T_SOURCE})
    set(T_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/${T_SOURCE})
  endif()
  if(NOT IS_ABSOLUTE ${T_OUTPUT})
    set(T_OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${T_OUTPUT})
  endif()
  get_filename_component(out_dir ${T_OUTPUT} DIRECTORY)
  add_custom_command(OUTPUT ${T_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND tdgtool build ${T_SOURCE} -o ${T_OUTPUT}
    DEPENDS ${T_SOURCE} tdgtool
    COMMENT "Building adaptive tone parameters ${T_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${T_OUTPUT})
  set_target_properties(${target} PROPERTIES QL_TDG_PARAMS_FILE ${T_OUTPUT})
endfunction()

# ql_add_tdg_params(<bundle-target> SOURCE <plist> [NAME <file name>])
#   Builds the block into Contents/Resources of a bundle made with ql_add_bundle. NAME defaults to
#   the source's name without its extensions.
function(ql_add_tdg_params bundle_target)
  cmake_parse_arguments(T "" "SOURCE;NAME" "" ${ARGN})
  if(NOT T_SOURCE)
    message(FATAL_ERROR "ql_add_tdg_params(${bundle_target}): SOURCE is required")
  endif()
  get_target_property(bundle ${bundle_target} QL_BUNDLE_PATH)
  if(NOT bundle)
    message(FATAL_ERROR "ql_add_tdg_params: ${bundle_target} is not a bundle made with ql_add_bundle")
  endif()
  if(NOT T_NAME)
    get_filename_component(T_NAME ${T_SOURCE} NAME_WE)
  endif()
  string(MAKE_C_IDENTIFIER "${bundle_target}_tdg_${T_NAME}" params_target)
  ql_build_tdg_params(${params_target} SOURCE ${T_SOURCE} OUTPUT ${bundle}/Contents/Resources/${T_NAME})
  add_dependencies(${bundle_target} ${params_target})
endfunction()
