# Build helpers shared by every component.

set(QL_BUNDLE_DIR ${CMAKE_BINARY_DIR}/bundles CACHE INTERNAL "where bundles are laid out")
set(QL_TESTDATA_DIR ${CMAKE_SOURCE_DIR} CACHE INTERNAL "source root, for tests that read testdata/")

# $<LINK_LIBRARY:QL_KEEP,<lib>>: a library linked although nothing calls it yet (the toolchain links
# with --as-needed, which would drop it from the needed list).
set(CMAKE_LINK_LIBRARY_USING_QL_KEEP "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_QL_KEEP_SUPPORTED TRUE)

# A library's and a plug-in's calls of their own functions are bound when they are linked, not
# looked up through the whole process when they first run: a short scan's start is mostly the
# loader's look-ups. Data keeps its one address across the process (functions only).
add_link_options("$<$<IN_LIST:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY;MODULE_LIBRARY>:LINKER:-Bsymbolic-functions>")

# ql_add_subdirectories(<dir>... [BINARY_SUFFIX <suffix>])
# The one way a folder joins the build: each folder lists its subfolders in the order they build,
# and a listed subfolder joins once it has a CMakeLists.txt. BINARY_SUFFIX names the build folders
# <dir><suffix>, for folders whose build folder would clash with a program of the same name.
function(ql_add_subdirectories)
  cmake_parse_arguments(D "" "BINARY_SUFFIX" "" ${ARGN})
  foreach(dir IN LISTS D_UNPARSED_ARGUMENTS)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      if(D_BINARY_SUFFIX)
        add_subdirectory(${dir} ${CMAKE_CURRENT_BINARY_DIR}/${dir}${D_BINARY_SUFFIX})
      else()
        add_subdirectory(${dir})
      endif()
    endif()
  endforeach()
endfunction()

# ql_add_pictures(<target> MANIFEST <file> RESOURCES <dir>)
# Draws the pictures of a manifest (platform/ui/tools/picture_manifest.h) into a bundle's Resources
# folder at build time. ui_picture_gen leaves files whose bytes would not change alone, and runs
# again only when the manifest or the generator changed.
function(ql_add_pictures target)
  cmake_parse_arguments(P "" "MANIFEST;RESOURCES" "" ${ARGN})
  if(NOT IS_ABSOLUTE ${P_MANIFEST})
    set(P_MANIFEST ${CMAKE_CURRENT_SOURCE_DIR}/${P_MANIFEST})
  endif()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_pictures.stamp)
  set(run "")
  if(QL_SANITIZE OR QL_BUILD_FUZZ)
    # Under the leak checker (the sanitizer and fuzz trees) the generator keeps fontconfig's
    # process-wide block, as the tests do; under the thread checker its unlocked cache fill is
    # passed over likewise.
    set(run ${CMAKE_COMMAND} -E env LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0
      TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/tsan.supp)
  endif()
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${run} $<TARGET_FILE:ui_picture_gen> ${P_MANIFEST} ${P_RESOURCES}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ui_picture_gen ${P_MANIFEST}
    COMMENT "Drawing the pictures of ${target}"
    VERBATIM)
  add_custom_target(${target}_pictures DEPENDS ${stamp})
  add_dependencies(${target} ${target}_pictures)
endfunction()

# ql_add_bundle(<target> NAME <BundleName> INFO_PLIST <template> [EXECUTABLE <name>] [SUFFIX <.ext>]
#               [RESOURCES <file>...] [RESOURCE_DIRS <dir>...] [OUTPUT_DIR <dir>] [PICTURES <manifest>])
# Lays a MODULE target out as <BundleName>.plugin/Contents/{Info.plist,Linux/<exe>.so,Resources/}
# (SUFFIX: another extension than .so for the executable).
# The Info.plist template is configured with @QL_BUNDLE_EXECUTABLE@ and @QL_BUNDLE_NAME@.
# A RESOURCES entry may be "src=>dest" to rename the file inside Resources/. The pictures of
# PICTURES (default resources/pictures/<BundleName>.txt when it exists) are drawn into Resources/.
function(ql_add_bundle target)
  cmake_parse_arguments(B "" "NAME;INFO_PLIST;EXECUTABLE;OUTPUT_DIR;PICTURES;SUFFIX" "RESOURCES;RESOURCE_DIRS" ${ARGN})
  if(NOT B_SUFFIX)
    set(B_SUFFIX ".so")
  endif()
  if(NOT B_NAME)
    set(B_NAME ${target})
  endif()
  if(NOT B_EXECUTABLE)
    set(B_EXECUTABLE ${target})
  endif()
  if(NOT B_OUTPUT_DIR)
    set(B_OUTPUT_DIR ${QL_BUNDLE_DIR})
  endif()
  set(contents ${B_OUTPUT_DIR}/${B_NAME}.plugin/Contents)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${B_EXECUTABLE}
    SUFFIX ${B_SUFFIX}
    LIBRARY_OUTPUT_DIRECTORY ${contents}/Linux
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  set(QL_BUNDLE_EXECUTABLE ${B_EXECUTABLE}${B_SUFFIX})
  set(QL_BUNDLE_NAME ${B_NAME})
  configure_file(${B_INFO_PLIST} ${contents}/Info.plist @ONLY)
  file(MAKE_DIRECTORY ${contents}/Resources)
  set(copies "")
  set(sources "")
  foreach(res IN LISTS B_RESOURCES)
    if(res MATCHES "^(.*)=>(.*)$")
      set(src ${CMAKE_MATCH_1})
      set(dst ${CMAKE_MATCH_2})
    else()
      set(src ${res})
      get_filename_component(dst ${res} NAME)
    endif()
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${contents}/Resources/${dst})
    list(APPEND sources ${src})
  endforeach()
  foreach(dir IN LISTS B_RESOURCE_DIRS)
    if(NOT IS_ABSOLUTE ${dir})
      set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    endif()
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_directory ${dir} ${contents}/Resources)
    file(GLOB_RECURSE dir_files CONFIGURE_DEPENDS ${dir}/*)
    list(APPEND sources ${dir_files})
  endforeach()
  if(copies)
    add_custom_command(TARGET ${target} POST_BUILD ${copies} VERBATIM)
    # The copies run after linking: a new or changed resource relinks the bundle.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${sources})
  endif()
  if(NOT B_PICTURES AND EXISTS ${CMAKE_SOURCE_DIR}/resources/pictures/${B_NAME}.txt)
    set(B_PICTURES ${CMAKE_SOURCE_DIR}/resources/pictures/${B_NAME}.txt)
  endif()
  if(B_PICTURES)
    ql_add_pictures(${target} MANIFEST ${B_PICTURES} RESOURCES ${contents}/Resources)
  endif()
  set_property(TARGET ${target} PROPERTY QL_BUNDLE_PATH ${B_OUTPUT_DIR}/${B_NAME}.plugin)
  # Only the bundles of the build's bundle folder are installed (test fixtures lie elsewhere).
  if(B_OUTPUT_DIR STREQUAL QL_BUNDLE_DIR)
    set_property(GLOBAL APPEND PROPERTY QL_INSTALLED_BUNDLES ${target})
    install(DIRECTORY ${contents}/ DESTINATION ${QL_INSTALL_BUNDLE_DIR}/${B_NAME}.plugin/Contents
      USE_SOURCE_PERMISSIONS PATTERN "Linux" EXCLUDE)
    install(TARGETS ${target} LIBRARY DESTINATION ${QL_INSTALL_BUNDLE_DIR}/${B_NAME}.plugin/Contents/Linux OPTIONAL)
  endif()
endfunction()

# ql_add_plugin(NAME <target> [BUNDLE <BundleName>] [EXECUTABLE <name>] [SUFFIX <.ext>] [INFO_PLIST <template>]
#               [SOURCES <file>...] [OBJECTS <object-library>] [LIBS <lib>...] [EXPORT_MAP <file>]
#               [RESOURCES <file>...] [RESOURCE_DIRS <dir>...] [OUTPUT_DIR <dir>]
#               [TESTS <file>...] [TEST_LIBS <lib>...] [TEST_DEPENDS <target>...] [LABELS <label>...])
# One plug-in: a MODULE target <target> laid out as a bundle (ql_add_bundle: Info.plist,
# Contents/Linux/<exe>.so, Resources/, installed when it lies in the build's bundle folder).
#   SOURCES      compiled once, with hidden visibility, into the object library OBJECTS (default
#                <target>_objects); the bundle and the tests link it, so tests call the plug-in's
#                code in-process. LIBS are the object library's public links. Without SOURCES the
#                bundle links LIBS itself (e.g. a whole static library).
#   BUNDLE       the bundle's name (default <target>); EXECUTABLE the file in Contents/Linux
#                without .so (default the bundle's name), SUFFIX its extension if not .so;
#                INFO_PLIST default Info.plist.in.
#   EXPORT_MAP   a linker version script naming what the bundle exports. Without one, the names
#                of the static libraries linked in stay inside the bundle (--exclude-libs).
#   RESOURCES, RESOURCE_DIRS, OUTPUT_DIR as for ql_add_bundle; test fixtures give OUTPUT_DIR to lie
#                beside their tests instead of among the delivered bundles.
#   TESTS        one GoogleTest program per file, named after it (or "file=>name"), linking the
#                object library and TEST_LIBS, built after the bundle and TEST_DEPENDS, labelled
#                LABELS; registered as ql_add_test does.
function(ql_add_plugin)
  cmake_parse_arguments(P "" "NAME;BUNDLE;EXECUTABLE;INFO_PLIST;OBJECTS;EXPORT_MAP;OUTPUT_DIR;SUFFIX"
    "SOURCES;LIBS;RESOURCES;RESOURCE_DIRS;TESTS;TEST_LIBS;TEST_DEPENDS;LABELS" ${ARGN})
  if(NOT P_NAME)
    message(FATAL_ERROR "ql_add_plugin: NAME is required")
  endif()
  if(P_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ql_add_plugin(${P_NAME}): unknown arguments ${P_UNPARSED_ARGUMENTS}")
  endif()
  set(target ${P_NAME})
  if(NOT P_BUNDLE)
    set(P_BUNDLE ${target})
  endif()
  if(NOT P_EXECUTABLE)
    set(P_EXECUTABLE ${P_BUNDLE})
  endif()
  if(NOT P_INFO_PLIST)
    set(P_INFO_PLIST Info.plist.in)
  endif()
  if(NOT P_OBJECTS)
    set(P_OBJECTS ${target}_objects)
  endif()

  if(P_SOURCES)
    add_library(${P_OBJECTS} OBJECT ${P_SOURCES})
    target_include_directories(${P_OBJECTS} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${P_OBJECTS} PUBLIC ${P_LIBS})
    set_target_properties(${P_OBJECTS} PROPERTIES
      C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    add_library(${target} MODULE)
    target_link_libraries(${target} PRIVATE ${P_OBJECTS})
  else()
    add_library(${target} MODULE)
    target_link_libraries(${target} PRIVATE ${P_LIBS})
  endif()
  if(P_EXPORT_MAP)
    if(NOT IS_ABSOLUTE ${P_EXPORT_MAP})
      set(P_EXPORT_MAP ${CMAKE_CURRENT_SOURCE_DIR}/${P_EXPORT_MAP})
    endif()
    # The map is a source, so the target has one in its own folder and is linked as C++.
    target_sources(${target} PRIVATE ${P_EXPORT_MAP})
    set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${P_EXPORT_MAP})
    target_link_options(${target} PRIVATE "LINKER:--version-script=${P_EXPORT_MAP}")
  else()
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
  endif()

  set(layout NAME ${P_BUNDLE} EXECUTABLE ${P_EXECUTABLE} INFO_PLIST ${P_INFO_PLIST})
  if(P_OUTPUT_DIR)
    list(APPEND layout OUTPUT_DIR ${P_OUTPUT_DIR})
  endif()
  if(P_SUFFIX)
    list(APPEND layout SUFFIX ${P_SUFFIX})
  endif()
  if(P_RESOURCES)
    list(APPEND layout RESOURCES ${P_RESOURCES})
  endif()
  if(P_RESOURCE_DIRS)
    list(APPEND layout RESOURCE_DIRS ${P_RESOURCE_DIRS})
  endif()
  ql_add_bundle(${target} ${layout})

  foreach(test IN LISTS P_TESTS)
    if(test MATCHES "^(.*)=>(.*)$")
      set(src ${CMAKE_MATCH_1})
      set(name ${CMAKE_MATCH_2})
    else()
      set(src ${test})
      get_filename_component(name ${test} NAME_WE)
    endif()
    set(libs ${P_TEST_LIBS})
    if(P_SOURCES)
      list(PREPEND libs ${P_OBJECTS})
    endif()
    set(args SOURCES ${src} DEPENDS ${target} ${P_TEST_DEPENDS})
    if(libs)
      list(APPEND args LIBS ${libs})
    endif()
    if(P_LABELS)
      list(APPEND args LABELS ${P_LABELS})
    endif()
    ql_add_test(${name} ${args})
  endforeach()
endfunction()

# Installation: the bundle folder is copied unchanged to <prefix>/bundles (bundles name each other
# by relative paths), the shared libraries they and the host link go to <prefix>/lib and the host
# to <prefix>/bin, so that <prefix>/bin/twain-scan finds <prefix>/bundles/twain_source.plugin.
set(QL_INSTALL_BUNDLE_DIR bundles)
set(QL_INSTALL_LIB_DIR lib)

# Collects the shared libraries of the tree once every folder is read: each is installed, and
# every installed bundle's executable also looks for them from Contents/Linux.
# Every folder of the tree below `dir`, `dir` first.
function(_ql_all_directories dir out)
  set(dirs ${dir})
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _ql_all_directories(${sub} more)
    list(APPEND dirs ${more})
  endforeach()
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

function(_ql_collect_targets dir out)
  _ql_all_directories(${dir} dirs)
  set(targets)
  foreach(d IN LISTS dirs)
    get_property(here DIRECTORY ${d} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND targets ${here})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_ql_install_runtime)
  _ql_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      set_target_properties(${t} PROPERTIES INSTALL_RPATH "$ORIGIN")
      # OPTIONAL: a partial build installs what it built (a library nobody built is not needed).
      install(TARGETS ${t} LIBRARY DESTINATION ${QL_INSTALL_LIB_DIR} OPTIONAL)
    endif()
  endforeach()
  get_property(bundles GLOBAL PROPERTY QL_INSTALLED_BUNDLES)
  foreach(t IN LISTS bundles)
    get_target_property(rpath ${t} INSTALL_RPATH)
    if(NOT rpath)
      set(rpath "")
    endif()
    list(APPEND rpath "$ORIGIN/../../../../${QL_INSTALL_LIB_DIR}")
    set_target_properties(${t} PROPERTIES INSTALL_RPATH "${rpath}")
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _ql_install_runtime)

# ql_tree_program(<target>)
# A test program finds the tree's folders when it runs, from the folder it lies in
# (platform/testing/tree_paths.h, seen first by each of its sources): its objects then name no
# absolute folder, and a clone in another folder hits the compiler cache of the first. Gives the
# program QL_SOURCE_DIR, QL_BINARY_DIR, QL_BUNDLE_DIR and QL_TEST_DIR, and what
# ql_tree_definitions needs.
function(ql_tree_program target)
  get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT dir)
    set(dir ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  file(RELATIVE_PATH to_build "${dir}" "${CMAKE_BINARY_DIR}")
  file(RELATIVE_PATH to_source "${dir}" "${CMAKE_SOURCE_DIR}")
  target_compile_definitions(${target} PRIVATE
    "QL_PROGRAM_TO_BUILD=\"./${to_build}\"" "QL_PROGRAM_TO_SOURCE=\"./${to_source}\"")
  target_compile_options(${target} PRIVATE "SHELL:-include ${CMAKE_SOURCE_DIR}/platform/testing/tree_paths.h")
  ql_tree_definitions(${target} PRIVATE
    QL_SOURCE_DIR "${CMAKE_SOURCE_DIR}"
    QL_BINARY_DIR "${CMAKE_BINARY_DIR}"
    QL_BUNDLE_DIR "${QL_BUNDLE_DIR}"
    QL_TEST_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()

# ql_tree_definitions(<target> <PRIVATE|INTERFACE|PUBLIC> <NAME> <absolute path> [<NAME> <path>]...)
# Each NAME becomes a const char* to the path for test programs made with ql_tree_program: paths in
# the build or source tree are named from its root (QL_BUILD_PATH, QL_SOURCE_PATH), others as given.
function(ql_tree_definitions target scope)
  set(defs)
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args name path)
    string(FIND "${path}/" "${CMAKE_BINARY_DIR}/" in_build)
    string(FIND "${path}/" "${CMAKE_SOURCE_DIR}/" in_source)
    if(in_build EQUAL 0)
      file(RELATIVE_PATH rel "${CMAKE_BINARY_DIR}" "${path}")
      list(APPEND defs "${name}=QL_BUILD_PATH(\"${rel}\")")
    elseif(in_source EQUAL 0)
      file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${path}")
      list(APPEND defs "${name}=QL_SOURCE_PATH(\"${rel}\")")
    else()
      list(APPEND defs "${name}=\"${path}\"")
    endif()
  endwhile()
  target_compile_definitions(${target} ${scope} ${defs})
endfunction()

# ql_add_test(<name> SOURCES <file>... [LIBS <lib>...] [DEPENDS <target>...] [LABELS <label>...])
# One GoogleTest executable beside its code; each TEST becomes a CTest case.
function(ql_add_test name)
  if(NOT QL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;DEPENDS;LABELS" ${ARGN})
  # A sanitizer tree leaves out the end-to-end tests (QL_PLAIN_ONLY_LABELS), or keeps only the
  # cases that QL_SANITIZER_CASES_<name> names (a gtest filter) where a folder sets one.
  set(filter "")
  if(QL_LEAVE_OUT_PLAIN_ONLY)
    foreach(label IN LISTS T_LABELS)
      if(label IN_LIST QL_PLAIN_ONLY_LABELS)
        if(NOT DEFINED QL_SANITIZER_CASES_${name})
          return()
        endif()
        set(filter TEST_FILTER "${QL_SANITIZER_CASES_${name}}")
      endif()
    endforeach()
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
  ql_tree_program(${name})
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  include(GoogleTest)
  # A road test scans whole pages through the installed driver: unoptimised under the sanitizers,
  # on a loaded two-core machine, one takes minutes.
  set(props TIMEOUT 300)
  if("road" IN_LIST T_LABELS)
    set(props TIMEOUT 900)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${filter} PROPERTIES ${props})
  if(T_LABELS)
    # The discovery script flattens a list of labels, keeping only the first; set them all once the
    # discovered tests are known.
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
    file(WRITE "${script}" "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${T_LABELS}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
  endif()
endfunction()

# ql_add_bench(<name> SOURCES <file>... [LIBS <lib>...]): a Google Benchmark program in bench/.
function(ql_add_bench name)
  if(NOT QL_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(BM "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${BM_SOURCES})
  target_link_libraries(${name} PRIVATE ${BM_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# ql_add_fuzz(<name> SOURCES <file>... [LIBS <lib>...] CORPUS <dir>)
# A libFuzzer program (<name>.cpp beside the code it reads) with its seed corpus folder, built only
# with clang and QL_BUILD_FUZZ=ON and never part of the suite. The target ql_fuzz builds them all;
# <build>/fuzz_targets.txt lists "<program> <corpus>" for scripts/fuzz.
if(QL_FUZZ)
  add_custom_target(ql_fuzz)
endif()
function(ql_add_fuzz name)
  if(NOT QL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_CORPUS)
    message(FATAL_ERROR "ql_add_fuzz(${name}): CORPUS is required")
  endif()
  if(NOT IS_ABSOLUTE ${F_CORPUS})
    set(F_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/${F_CORPUS})
  endif()
  add_executable(${name} ${F_SOURCES})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  add_dependencies(ql_fuzz ${name})
  set_property(GLOBAL APPEND PROPERTY QL_FUZZ_TARGETS "$<TARGET_FILE:${name}> ${F_CORPUS}")
endfunction()

function(_ql_write_fuzz_targets)
  get_property(lines GLOBAL PROPERTY QL_FUZZ_TARGETS)
  list(JOIN lines "\n" content)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz_targets.txt CONTENT "${content}\n")
endfunction()
if(QL_FUZZ)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _ql_write_fuzz_targets)
endif()

# ql_build_tool_file(<target> TOOL <tool> PROPERTY <property> WHAT <text> SOURCE <file> OUTPUT <file>)
#   A custom target that runs `<tool> build SOURCE -o OUTPUT` at build time (the table, container
#   and parameter tools); the target's <property> names the output.
function(ql_build_tool_file target)
  cmake_parse_arguments(T "" "TOOL;PROPERTY;WHAT;SOURCE;OUTPUT" "" ${ARGN})
  if(NOT T_SOURCE OR NOT T_OUTPUT)
    message(FATAL_ERROR "${target}: SOURCE and OUTPUT are required")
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
    COMMAND ${T_TOOL} build ${T_SOURCE} -o ${T_OUTPUT}
    DEPENDS ${T_SOURCE} ${T_TOOL}
    COMMENT "Building ${T_WHAT} ${T_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${T_OUTPUT})
  set_target_properties(${target} PROPERTIES ${T_PROPERTY} ${T_OUTPUT})
endfunction()

# ql_add_tool_file(<bundle-target> BUILD <function> KIND <word> SOURCE <file> [NAME <name>])
#   Builds the file with the <function> made on ql_build_tool_file straight into Contents/Resources
#   of a bundle made with ql_add_bundle. NAME defaults to the source's name without its extensions.
function(ql_add_tool_file bundle_target)
  cmake_parse_arguments(T "" "BUILD;KIND;SOURCE;NAME" "" ${ARGN})
  if(NOT T_SOURCE)
    message(FATAL_ERROR "${bundle_target}: SOURCE is required")
  endif()
  get_target_property(bundle ${bundle_target} QL_BUNDLE_PATH)
  if(NOT bundle)
    message(FATAL_ERROR "${bundle_target} is not a bundle made with ql_add_bundle")
  endif()
  if(NOT T_NAME)
    get_filename_component(T_NAME ${T_SOURCE} NAME_WE)
  endif()
  string(MAKE_C_IDENTIFIER "${bundle_target}_${T_KIND}_${T_NAME}" file_target)
  cmake_language(CALL ${T_BUILD} ${file_target} SOURCE ${T_SOURCE} OUTPUT ${bundle}/Contents/Resources/${T_NAME})
  add_dependencies(${bundle_target} ${file_target})
endfunction()

# ql_add_app_bundle(<target> NAME <BundleName> INFO_PLIST <template> [EXECUTABLE <name>]
#                   [RESOURCES <file>...] [OUTPUT_DIR <dir>])
# Lays an executable target out as a program bundle,
# <BundleName>.app/Contents/{Info.plist,Linux/<executable>,Resources/}. The name may hold blanks,
# and OUTPUT_DIR may be another bundle's Contents folder (a program shipped inside another). The
# Info.plist template is configured with @QL_BUNDLE_EXECUTABLE@ and @QL_BUNDLE_NAME@.
function(ql_add_app_bundle target)
  cmake_parse_arguments(B "" "NAME;INFO_PLIST;EXECUTABLE;OUTPUT_DIR" "RESOURCES" ${ARGN})
  if(NOT B_NAME)
    set(B_NAME ${target})
  endif()
  if(NOT B_EXECUTABLE)
    set(B_EXECUTABLE ${target})
  endif()
  if(NOT B_OUTPUT_DIR)
    set(B_OUTPUT_DIR ${QL_BUNDLE_DIR})
  endif()
  set(contents "${B_OUTPUT_DIR}/${B_NAME}.app/Contents")
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${B_EXECUTABLE}
    RUNTIME_OUTPUT_DIRECTORY "${contents}/Linux")
  set(QL_BUNDLE_EXECUTABLE ${B_EXECUTABLE})
  set(QL_BUNDLE_NAME ${B_NAME})
  configure_file(${B_INFO_PLIST} "${contents}/Info.plist" @ONLY)
  file(MAKE_DIRECTORY "${contents}/Resources")
  set(copies "")
  foreach(res IN LISTS B_RESOURCES)
    if(NOT IS_ABSOLUTE ${res})
      set(res ${CMAKE_CURRENT_SOURCE_DIR}/${res})
    endif()
    get_filename_component(dst ${res} NAME)
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_if_different ${res} "${contents}/Resources/${dst}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${res})
  endforeach()
  if(copies)
    add_custom_command(TARGET ${target} POST_BUILD ${copies} VERBATIM)
  endif()
  set_property(TARGET ${target} PROPERTY QL_BUNDLE_PATH "${B_OUTPUT_DIR}/${B_NAME}.app")
endfunction()
