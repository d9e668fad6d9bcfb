# The engine data file from its text sources, built with vxmdata at build time. Included from
# engine/data, so every folder added after the engine can call it.

# vxm_build_data(<target> SOURCE_DIR <dir> OUTPUT <file>)
#   A custom target that builds <file> from the *.vxs sources of <dir>; its VXM_DATA_FILE
#   property names the file.
function(vxm_build_data target)
  cmake_parse_arguments(D "" "SOURCE_DIR;OUTPUT" "" ${ARGN})
  if(NOT D_SOURCE_DIR OR NOT D_OUTPUT)
    message(FATAL_ERROR "vxm_build_data(${target}): SOURCE_DIR and OUTPUT are required")
  endif()
  if(NOT IS_ABSOLUTE ${D_SOURCE_DIR})
    set(D_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/${D_SOURCE_DIR})
  endif()
  if(NOT IS_ABSOLUTE ${D_OUTPUT})
    set(D_OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${D_OUTPUT})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${D_SOURCE_DIR}/*.vxs)
  get_filename_component(out_dir ${D_OUTPUT} DIRECTORY)
  add_custom_command(OUTPUT ${D_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND vxmdata build ${D_SOURCE_DIR} -o ${D_OUTPUT}
    DEPENDS ${sources} vxmdata
    COMMENT "Building engine data file ${D_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${D_OUTPUT})
  set_target_properties(${target} PROPERTIES VXM_DATA_FILE ${D_OUTPUT})
endfunction()
