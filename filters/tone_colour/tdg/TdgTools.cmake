# The adaptive tone filter's parameter blocks from their text sources, built with tdgtool at build
# time (the pattern of devices/tables/TableTools.cmake).

# ql_build_tdg_params(<target> SOURCE <plist> OUTPUT <file>)
#   A custom target that builds <file>; its QL_TDG_PARAMS_FILE property names the file.
function(ql_build_tdg_params target)
  ql_build_tool_file(${target} TOOL tdgtool PROPERTY QL_TDG_PARAMS_FILE WHAT "adaptive tone parameters" ${ARGN})
endfunction()

# ql_add_tdg_params(<bundle-target> SOURCE <plist> [NAME <file name>])
#   Builds the block into Contents/Resources of a bundle made with ql_add_bundle. NAME defaults to
#   the source's name without its extensions.
function(ql_add_tdg_params bundle_target)
  ql_add_tool_file(${bundle_target} BUILD ql_build_tdg_params KIND tdg ${ARGN})
endfunction()
