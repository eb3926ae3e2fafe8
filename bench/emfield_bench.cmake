mrs_add_bench(emfield_bench SOURCES emfield_bench.cpp LIBS emfield)
