ql_add_bench(jobs_bench SOURCES jobs_bench.cpp LIBS QLSM5_09)
