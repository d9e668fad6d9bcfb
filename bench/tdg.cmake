# The adaptive tone filter's stages (tdg_bench.cpp).
ql_add_bench(tdg_bench SOURCES tdg_bench.cpp LIBS tdg_core ql_sim_scene)
