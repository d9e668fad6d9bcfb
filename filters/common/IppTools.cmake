# Parameter containers from their text sources, built with ipptool at build time. Included from
# filters/common and from resources (which joins the build before filters).

# ql_build_ipp_container(<target> SOURCE <plist> OUTPUT <file>)
#   A custom target that builds <file> from the source; its QL_IPP_FILE property names the file.
function(ql_build_ipp_container target)
  cmake_parse_arguments(I "" "SOURCE;OUTPUT" "" ${ARGN})
  if(NOT I_SOURCE OR NOT I_OUTPUT)
    message(FATAL_ERROR "ql_build_ipp_container(${target}): SOURCE and OUTPUT are required")
  endif()
  if(NOT IS_ABSOLUTE ${I_SOURCE})
    set(I_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/${I_SOURCE})
  endif()
  if(NOT IS_ABSOLUTE ${I_OUTPUT})
    set(I_OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${I_OUTPUT})
  endif()
  get_filename_component(out_dir ${I_OUTPUT} DIRECTORY)
  add_custom_command(OUTPUT ${I_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ipptool build ${I_SOURCE} -o ${I_OUTPUT}
    DEPENDS ${I_SOURCE} ipptool
    COMMENT "Building parameter container ${I_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${I_OUTPUT})
  set_target_properties(${target} PROPERTIES QL_IPP_FILE ${I_OUTPUT})
endfunction()

# ql_add_ipp_container(<bundle-target> SOURCE <plist> [NAME <file name>])
#   Builds the container straight into Contents/Resources of a bundle made with ql_add_bundle.
#   NAME defaults to the source's name without its extensions.
function(ql_add_ipp_container bundle_target)
  cmake_parse_arguments(I "" "SOURCE;NAME" "" ${ARGN})
  if(NOT I_SOURCE)
    message(FATAL_ERROR "ql_add_ipp_container(${bundle_target}): SOURCE is required")
  endif()
  get_target_property(bundle ${bundle_target} QL_BUNDLE_PATH)
  if(NOT bundle)
    message(FATAL_ERROR "ql_add_ipp_container: ${bundle_target} is not a bundle made with ql_add_bundle")
  endif()
  if(NOT I_NAME)
    get_filename_component(I_NAME ${I_SOURCE} NAME_WE)
  endif()
  string(MAKE_C_IDENTIFIER "${bundle_target}_ipp_${I_NAME}" ipp_target)
  ql_build_ipp_container(${ipp_target} SOURCE ${I_SOURCE} OUTPUT ${bundle}/Contents/Resources/${I_NAME})
  add_dependencies(${bundle_target} ${ipp_target})
endfunction()
