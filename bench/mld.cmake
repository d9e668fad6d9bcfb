ql_add_bench(mld_bench SOURCES mld_bench.cpp LIBS mld_core)
