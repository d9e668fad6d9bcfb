ql_add_bench(tables_bench SOURCES tables_bench.cpp LIBS fennow_writer fennow_core)
