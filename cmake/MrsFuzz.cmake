# The fuzz build (-DMRS_FUZZ=ON): every target compiled with libFuzzer's coverage
# instrumentation and the address and undefined-behaviour sanitizers; the fuzz targets in
# fuzz/ link libFuzzer itself. Only clang has libFuzzer, and only the core libraries are
# built: the Qt programs, the tests and the benchmarks are switched off.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "MRS_FUZZ needs clang as the C++ compiler (-DCMAKE_CXX_COMPILER=clang++)")
endif()
foreach(opt MRS_BUILD_GUI MRS_BUILD_TESTS MRS_BUILD_BENCH MRS_SANITIZE)
  if(${opt})
    message(FATAL_ERROR "MRS_FUZZ builds the core libraries only: configure with -D${opt}=OFF")
  endif()
endforeach()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                    -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)
# Bounds checks of the standard containers: an index past the end of a std::array inside a
# struct stays within the object, where the address sanitizer does not see it.
add_compile_definitions(_GLIBCXX_ASSERTIONS)
