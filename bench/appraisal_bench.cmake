mrs_add_bench(appraisal_bench
  SOURCES appraisal_bench.cpp ${PROJECT_SOURCE_DIR}/inversion/tests/synthetic_inversion.cpp
          ${PROJECT_SOURCE_DIR}/inversion/tests/synthetic_records.cpp
  LIBS mrscli mrsinvcore)
target_include_directories(appraisal_bench PRIVATE ${PROJECT_SOURCE_DIR}/inversion/tests)
