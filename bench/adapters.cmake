ql_add_bench(adapters_bench SOURCES adapters_bench.cpp LIBS ql_sm_adapters)
