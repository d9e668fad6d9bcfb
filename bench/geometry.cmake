ql_add_bench(geometry_bench SOURCES geometry_bench.cpp LIBS ql_sm_chain)
