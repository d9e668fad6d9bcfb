# Sources that cannot share a unity batch with their neighbours: they define file-local names that
# another source of the same target also defines, or they must stay an archive member of their
# own (a test's definition replaces zrvs_alloc.cpp's; moire_param.cpp is also in the plug-in's
# objects that the same tests link). Each compiles alone. Listed from the
# root; applied in every folder, since a folder's target may compile sources of its subfolders.
set(QL_UNITY_SKIPS
  correction/front/lm2_analyze.cpp
  correction/front/lm2_correct.cpp
  devices/lld/feeder/fast_adf.cpp
  devices/lld/linepath/scan_operations.cpp
  devices/lld/opening/module_choice.cpp
  devices/lld/opening/network_address.cpp
  devices/lld/opening/push_scan_files.cpp
  devices/lld/runtime/zrvs_alloc.cpp
  devices/lld/setup/linearity.cpp
  devices/lld/transport/os_depend.cpp
  devices/lld/xml/clxml_write.cpp
  devices/tables/writer/tv_dump.cpp
  filters/book_shadow/ruze_diagonal.cpp
  filters/book_shadow/ruze_slanted.cpp
  filters/crop_geometry/moire/moire_param.cpp
  filters/tone_colour/racs/racs_ops.cpp
  filters/tone_colour/racs/stad.cpp
  filters/tone_colour/racs/stad_gamma.cpp
  filters/tone_colour/tdg/tdg_edge_correct.cpp
  filters/tone_colour/tdg/tdg_tone.cpp
  filters/tone_colour/tdg/tdg_ys_sense.cpp
  host/twain-scan/tiff_page.cpp
  platform/cf/plugin.cpp
  platform/launch/connection.cpp
  platform/ui/slider.cpp
  scan_module/adapters/crop_adapters.cpp
  scan_module/adapters/divur_adapter.cpp
  scan_module/adapters/gercc_adapter.cpp
  scan_module/adapters/resize_adapter.cpp
  scan_module/adapters/rotate_adapter.cpp
  scan_module/adapters/ruze_adapter.cpp
  scan_module/adapters/smac_adapter.cpp
  scan_module/chain/stage_tables_gamma.cpp
  scan_module/jobs/line_pump.cpp
  scan_module/jobs/line_ring.cpp
  scan_module/jobs/multi_scan.cpp
  scan_module/jobs/scan_thread_services.cpp
  sim/scene/book.cpp
  sim/scene/book_page.cpp
  sim/scene/document.cpp
  sim/scene/halftone.cpp
  sim/scene/office_pages.cpp
  sim/scene/portrait.cpp
  sim/sim_raw_commands.cpp
  sim/sim_scan_setup.cpp
  sim/zrnp/zrnp_sim.cpp
  twain_source/capabilities/ds_settings.cpp
  twain_source/transfers/ds_file_xfer.cpp
  twain_source/transfers/ds_native.cpp
  twain_source/transfers/ds_pict.cpp
  ui/controls/number_fields.cpp
  ui/module/adjust/colourpattern/color_pattern_dialog.cpp
  ui/module/adjust/colourpattern/color_pattern_dialog_images.cpp
  ui/module/adjust/colourpattern/color_pattern_info.cpp
  ui/module/adjust/colourpattern/pattern_images.cpp
  ui/module/adjust/finalreview/final_review_dialog.cpp
  ui/module/adjust/histogram/histogram_dialog.cpp
  ui/module/adjust/scaninfo/info_dialog.cpp
  ui/module/adjust/testing/desk.cpp
  ui/module/adjust/threshold/threshold_dialog.cpp
  ui/module/adjust/threshold/threshold_values.cpp
  ui/module/adjust/tonebc/tone_bc_dialog.cpp
  ui/module/adjust/tonecurve/tone_curve_dialog.cpp
  ui/module/advanced/colour/favorites.cpp
  ui/module/advanced/colour/tone_settings.cpp
  ui/module/advanced/extend_mode.cpp
  ui/module/advanced/image/image_controls.cpp
  ui/module/advanced/requests/preferences.cpp
  ui/module/advanced/requests/preview_ends.cpp
  ui/module/advanced/requests/previews.cpp
  ui/module/advanced/tool_tips.cpp
  ui/module/advanced/tools/pointer.cpp
  ui/module/core/preview_info_requests.cpp
  ui/module/core/preview_info_requests_ext.cpp
  ui/module/models/crop_info.cpp
  ui/module/models/favorite_setting.cpp
  ui/module/models/thumbnail_info.cpp
  ui/module/modes/base/base_scan_mode.cpp
  ui/module/modes/base/cursors.cpp
  ui/module/modes/base/mouse.cpp
  ui/module/modes/multiscan/multiscan_layout.cpp
  ui/module/modes/multiscan/multiscan_mode.cpp
  ui/module/modes/standard/controls.cpp
  ui/module/modes/standard/output_sizes.cpp
  ui/module/modes/standard/preview_scan.cpp
  ui/module/modes/standard/settings.cpp
  ui/module/scantime/endwindows/check_box_dialog.cpp
  ui/module/scantime/endwindows/close_select_dialog.cpp
  ui/module/scantime/framepicker/ui_less_scan_mode_window.cpp
  ui/module/scantime/progress/progress_threads.cpp
  ui/module/settings/prefs_dialog_scanner.cpp
  ui/module/settings/testing/prefs_fixture.cpp
  ui/module/views/advanced/adv_buttons.cpp
  ui/module/views/advanced/adv_fields.cpp
  ui/module/views/advanced/res_combo_box.cpp
  ui/module/views/advanced/sections.cpp
  ui/module/views/advanced/value_fields.cpp
  ui/module/views/image_data_process_panel.cpp
)

function(_ql_all_directories dir out)
  set(dirs ${dir})
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _ql_all_directories(${sub} more)
    list(APPEND dirs ${more})
  endforeach()
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

function(_ql_apply_unity_skips)
  _ql_all_directories(${CMAKE_SOURCE_DIR} dirs)
  foreach(src IN LISTS QL_UNITY_SKIPS)
    set_property(SOURCE ${CMAKE_SOURCE_DIR}/${src} DIRECTORY ${dirs} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
if(CMAKE_UNITY_BUILD)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _ql_apply_unity_skips)
endif()
