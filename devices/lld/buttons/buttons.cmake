# Included by CMakeLists.txt once the driver's folder is configured (lld_buttons_dir set).
target_sources(lld_driver PRIVATE
  ${lld_buttons_dir}/push_button_thread.cpp
  ${lld_buttons_dir}/network_lookup.cpp
  ${lld_buttons_dir}/button_stopper.cpp)
# The discovery library's headers only: it is opened when a network scanner is first looked up.
target_include_directories(lld_driver PUBLIC $<TARGET_PROPERTY:PkgConfig::DNSSD,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_options(lld_driver PUBLIC $<TARGET_PROPERTY:PkgConfig::DNSSD,INTERFACE_COMPILE_OPTIONS>)
target_link_libraries(lld_driver PUBLIC ${CMAKE_DL_LIBS})

ql_add_test(lld_push_button_thread_test SOURCES ${lld_buttons_dir}/push_button_thread_test.cpp LIBS lld_driver ql_sim ${CMAKE_DL_LIBS}
  DEPENDS qlusb_09 ql_sim LABELS buttons)
ql_add_test(lld_network_lookup_test SOURCES ${lld_buttons_dir}/network_lookup_test.cpp LIBS lld_driver LABELS buttons)
ql_add_test(lld_button_stopper_test SOURCES ${lld_buttons_dir}/button_stopper_test.cpp LIBS lld_driver LABELS buttons)

# libFuzzer over the interrupt records that the button thread reads; seeds of both record sizes.
ql_add_fuzz(push_button_fuzz SOURCES ${lld_buttons_dir}/push_button_fuzz.cpp LIBS lld_driver
  CORPUS ${lld_buttons_dir}/push_button_fuzz_corpus)
