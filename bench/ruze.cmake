# The book-shadow plug-in's benchmarks (ruze_bench), included from bench/CMakeLists.txt.
ql_add_bench(ruze_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ruze_bench.cpp LIBS ruze_filter_objects ql_ipp_source ql_sim_scene)
