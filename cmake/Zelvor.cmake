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
  cmake_parse_arguments(ARG "ENGINE_TESTS" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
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
    # ENGINE_TESTS: the engine folder's CMakeLists.txt gives the program its main() (zelvor_engine_tests).
    if(NOT ARG_ENGINE_TESTS)
      target_link_libraries(${target}_tests PRIVATE GTest::gtest_main)
    endif()
    zelvor_warnings(${target}_tests)
    # Leak suppressions for the libraries under us are compiled in (RunLoop.cpp), so any way of running a
    # test binary gets them.
    gtest_discover_tests(${target}_tests DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()

# zelvor_engine_module(<target> <module file> DEPS <library it serves> PRIVATE_DEPS <the engine's own libraries>)
#   An engine kept out of the program's start (platform/web/WebEngine.h): every *.cpp of the calling folder
#   compiled once, then built as the module <module file>.so beside the program, which loads it when first
#   needed, and as the static library <target> that other programs link and register (zelvor_engine_tests). The
#   module is linked to the engine's own libraries only: it finds the code of the layers under it in the
#   program, so it is compiled with their headers alone.
function(zelvor_engine_module target module)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target}_objects OBJECT ${sources})
  target_include_directories(${target}_objects PRIVATE ${CMAKE_SOURCE_DIR}/src
    $<TARGET_PROPERTY:nlohmann_json::nlohmann_json,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(${target}_objects PRIVATE ${ARG_PRIVATE_DEPS})
  zelvor_warnings(${target}_objects)

  add_library(${target}_module MODULE $<TARGET_OBJECTS:${target}_objects>)
  set_target_properties(${target}_module PROPERTIES PREFIX "" OUTPUT_NAME ${module}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/src/app)
  target_link_libraries(${target}_module PRIVATE ${ARG_PRIVATE_DEPS})
  zelvor_exports(${target}_module)

  add_library(${target} STATIC $<TARGET_OBJECTS:${target}_objects>)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# zelvor_engine_tests(<test program> <engine libraries...>)
#   The engines the application loads as modules beside itself (platform/web/WebEngine.h,
#   platform/media/MediaBackend.h) are linked into the test programs that need them as plain static libraries:
#   the program's main() (src/testing/main/EngineTestMain.cpp) registers each one named here before the tests
#   run. The benchmarks' mains call the same registration functions themselves.
function(zelvor_engine_tests target)
  set(main ${CMAKE_SOURCE_DIR}/src/testing/main/EngineTestMain.cpp)
  target_sources(${target} PRIVATE ${main})
  # Compiled on its own: its definitions differ from program to program.
  set_source_files_properties(${main} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  foreach(engine ${ARGN})
    target_link_libraries(${target} PRIVATE ${engine})
    if(engine STREQUAL "platform_gst")
      target_compile_definitions(${target} PRIVATE ZELVOR_TEST_GST=1)
    elseif(engine STREQUAL "platform_webkit")
      target_compile_definitions(${target} PRIVATE ZELVOR_TEST_WEBKIT=1)
    else()
      message(FATAL_ERROR "zelvor_engine_tests: no registration known for ${engine}")
    endif()
  endforeach()
endfunction()

# Exports the project's namespaces from a program or a module to the other (cmake/program-exports.map).
function(zelvor_exports target)
  set(map ${CMAKE_SOURCE_DIR}/cmake/program-exports.map)
  set_target_properties(${target} PROPERTIES ZELVOR_EXPORTS ON LINK_DEPENDS ${map})
  target_link_options(${target} PRIVATE -Wl,--version-script=${map})
endfunction()
