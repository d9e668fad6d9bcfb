# Parameter containers from their text sources, built with ipptool at build time. Included from
# filters/common and from resources (which joins the build before filters).

# ql_build_ipp_container(<target> SOURCE <plist> OUTPUT <file>)
#   A custom target that builds <file> from the source; its QL_IPP_FILE property names the file.
function(ql_build_ipp_container target)
  ql_build_tool_file(${target} TOOL ipptool PROPERTY QL_IPP_FILE WHAT "parameter container" ${ARGN})
endfunction()

# ql_add_ipp_container(<bundle-target> SOURCE <plist> [NAME <file name>])
#   Builds the container straight into Contents/Resources of a bundle made with ql_add_bundle.
#   NAME defaults to the source's name without its extensions.
function(ql_add_ipp_container bundle_target)
  ql_add_tool_file(${bundle_target} BUILD ql_build_ipp_container KIND ipp ${ARGN})
endfunction()
