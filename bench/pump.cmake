ql_add_bench(pump_bench SOURCES pump_bench.cpp LIBS QLSM5_09)
