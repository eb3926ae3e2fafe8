# Compiler warnings and sanitizers for every target of the suite.
#   mrs_target_defaults(<target>) applies both; a core target also calls
#   mrs_forbid_qt(<target>) so that a Qt dependency shows up as a configure error.

set(MRS_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wfloat-conversion
    -Wformat=2 -Wundef -Wnon-virtual-dtor)
if(MRS_WERROR)
  list(APPEND MRS_WARNING_FLAGS -Werror)
endif()

if(MRS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(mrs_target_defaults target)
  target_compile_options(${target} PRIVATE ${MRS_WARNING_FLAGS})
endfunction()

function(mrs_forbid_qt target)
  get_target_property(libs ${target} LINK_LIBRARIES)
  if(libs)
    foreach(lib IN LISTS libs)
      if(lib MATCHES "^Qt6?::")
        message(FATAL_ERROR "core target ${target} must not link ${lib}")
      endif()
    endforeach()
  endif()
endfunction()

# mrs_add_gtest(<name> SOURCES ... LIBS ...): one GoogleTest binary registered with CTest.
# Tests run in their own build folder so that files they write stay there.
function(mrs_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  mrs_target_defaults(${name})
  target_compile_definitions(${name} PRIVATE
    MRS_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  # mrs/testing/scratch.h: the scratch folders of the tests.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/common/testing/include)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    # A test that hangs (a modal window nobody answers) fails instead of holding up the run.
    PROPERTIES TIMEOUT 300)
endfunction()
