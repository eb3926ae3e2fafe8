mrs_add_bench(kernel_bench SOURCES kernel_bench.cpp LIBS mrskernelcore)
