ql_add_bench(rotate_bench SOURCES rotate_bench.cpp LIBS ql_sm_adapters)
