# The engine data file from its text sources, built with vxmdata at build time. Included from
# engine/data, so every folder added after the engine can call it.

# vxm_build_data(<target> SOURCE_DIR <dir> OUTPUT <file> [REPLACE <dir>])
#   A custom target that builds <file> from the *.vxs sources of <dir>; its VXM_DATA_FILE
#   property names the file. With REPLACE, the sources of that folder take the place of the
#   ones of the same name (the tests' drawn-face tables).
function(vxm_build_data target)
  cmake_parse_arguments(D "" "SOURCE_DIR;OUTPUT;REPLACE" "" ${ARGN})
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
  set(source_dir ${D_SOURCE_DIR})
  set(stage "")
  if(D_REPLACE)
    if(NOT IS_ABSOLUTE ${D_REPLACE})
      set(D_REPLACE ${CMAKE_CURRENT_SOURCE_DIR}/${D_REPLACE})
    endif()
    file(GLOB replacements CONFIGURE_DEPENDS ${D_REPLACE}/*.vxs)
    list(APPEND sources ${replacements})
    set(source_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources)
    set(stage COMMAND ${CMAKE_COMMAND} -E rm -rf ${source_dir}
              COMMAND ${CMAKE_COMMAND} -E copy_directory ${D_SOURCE_DIR} ${source_dir}
              COMMAND ${CMAKE_COMMAND} -E copy ${replacements} ${source_dir})
  endif()
  add_custom_command(OUTPUT ${D_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    ${stage}
    COMMAND vxmdata build ${source_dir} -o ${D_OUTPUT}
    DEPENDS ${sources} vxmdata
    COMMENT "Building engine data file ${D_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${D_OUTPUT})
  set_target_properties(${target} PROPERTIES VXM_DATA_FILE ${D_OUTPUT})
endfunction()
