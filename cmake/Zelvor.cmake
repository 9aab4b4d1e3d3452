# Helpers shared by every folder of the tree.
#
# zelvor_library(<target> [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
#   Makes one library of every *.cpp of the calling folder (tests excluded) and, when the folder holds
#   *Test.cpp files, a test executable <target>_tests registered with ctest. Files are globbed so that
#   adding a class needs no edit here.

set(ZELVOR_WARNINGS -Wall -Wextra -Werror -Wno-unused-parameter -Wno-missing-field-initializers)
# -Wno-restrict: GCC 12 reports std::string appends as overlapping copies at -O3 (a known false positive).
# Clang has no such warning and rejects the flag.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND ZELVOR_WARNINGS -Wno-restrict)
  # A class defined in a source file may hold types private to that file; in a unit of several files GCC
  # takes the file for a header and warns, although each class is still defined once.
  if(ZELVOR_UNITY)
    list(APPEND ZELVOR_WARNINGS -Wno-subobject-linkage)
  endif()
endif()

function(zelvor_warnings target)
  target_compile_options(${target} PRIVATE ${ZELVOR_WARNINGS})
endfunction()

function(zelvor_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(sources "")
  set(tests "")
  foreach(f ${all_sources})
    if(f MATCHES "Test\\.cpp$")
      list(APPEND tests ${f})
    else()
      list(APPEND sources ${f})
    endif()
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  zelvor_warnings(${target})
  if(ZELVOR_TESTS AND tests)
    add_executable(${target}_tests ${tests})
    target_link_libraries(${target}_tests PRIVATE ${target} zelvor_testing ${ARG_TEST_DEPS})
    zelvor_warnings(${target}_tests)
    # Leak suppressions for the libraries under us are compiled in (RunLoop.cpp), so any way of running a
    # test binary gets them.
    gtest_discover_tests(${target}_tests DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()
