ql_add_bench(memxfer_bench SOURCES memxfer_bench.cpp LIBS twain_source_lib)
