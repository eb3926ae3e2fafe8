mrs_add_bench(processing_bench
  SOURCES processing_bench.cpp ${PROJECT_SOURCE_DIR}/inversion/tests/synthetic_records.cpp
  LIBS mrsinvcore)
target_include_directories(processing_bench PRIVATE ${PROJECT_SOURCE_DIR}/inversion/tests)
