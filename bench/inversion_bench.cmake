mrs_add_bench(inversion_bench
  SOURCES inversion_bench.cpp ${PROJECT_SOURCE_DIR}/inversion/tests/synthetic_inversion.cpp
  LIBS mrsinvcore)
target_include_directories(inversion_bench PRIVATE ${PROJECT_SOURCE_DIR}/inversion/tests)
