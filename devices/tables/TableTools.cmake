# Device-table files from text sources, built with tvtool at build time. Included from
# devices/tables, so every folder added after devices can call these.

# ql_build_device_table(<target> SOURCE <plist> OUTPUT <file>)
#   A custom target that builds <file> from the source; its QL_TABLE_FILE property names the file.
function(ql_build_device_table target)
  ql_build_tool_file(${target} TOOL tvtool PROPERTY QL_TABLE_FILE WHAT "device table" ${ARGN})
endfunction()

# ql_add_device_table(<bundle-target> SOURCE <plist> [NAME <file name>])
#   Builds the table straight into Contents/Resources of a bundle made with ql_add_bundle, so a
#   changed source reaches the bundle without relinking it. NAME defaults to the source's name
#   without its extension.
function(ql_add_device_table bundle_target)
  ql_add_tool_file(${bundle_target} BUILD ql_build_device_table KIND table ${ARGN})
endfunction()
