mrs_add_bench(modelling_bench SOURCES modelling_bench.cpp LIBS mrsmodelcore)
