ql_add_bench(files_bench SOURCES files_bench.cpp LIBS ql_sm_files)
