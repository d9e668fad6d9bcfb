ql_add_bench(live_preview_bench SOURCES live_preview_bench.cpp LIBS QLSM5_09)
