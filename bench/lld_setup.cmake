ql_add_bench(lld_setup_bench SOURCES lld_setup_bench.cpp LIBS lld_driver)
