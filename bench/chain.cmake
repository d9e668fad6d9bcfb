ql_add_bench(chain_bench SOURCES chain_bench.cpp LIBS ql_sm_chain ql_colour_testing)
