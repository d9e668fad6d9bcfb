# The adaptive tone filter's stages and whole runs (tdg_bench.cpp).
ql_add_bench(tdg_bench SOURCES tdg_bench.cpp LIBS tdg_core tdg_param_source ql_sim_scene)
if(TARGET tdg_bench)
  target_compile_definitions(tdg_bench PRIVATE QL_MODELS_DIR="${CMAKE_SOURCE_DIR}/resources/models")
endif()
