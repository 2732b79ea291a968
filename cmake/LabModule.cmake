include(GoogleTest)

# One library per folder: every .cpp below DIR is a source, every *_test.cpp goes into one test
# binary named <name>_test that CTest runs. EXCLUDE names files (by file name) built elsewhere. A folder with no sources yet is an interface library,
# so folders can be filled in any order without touching this file.
function(lab_module name)
  cmake_parse_arguments(M "" "DIR" "DEPS;TEST_DEPS;EXCLUDE" ${ARGN})
  if(M_DIR)
    set(root ${CMAKE_CURRENT_SOURCE_DIR}/${M_DIR})
  else()
    set(root ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${root}/*.cpp)
  set(srcs)
  set(tests)
  foreach(f ${all})
    get_filename_component(fname ${f} NAME)
    if(fname IN_LIST M_EXCLUDE)
      continue()
    endif()
    if(f MATCHES "_test\\.cpp$")
      list(APPEND tests ${f})
    else()
      list(APPEND srcs ${f})
    endif()
  endforeach()

  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()

  if(tests)
    add_executable(${name}_test ${tests})
    target_link_libraries(${name}_test PRIVATE ${name} ${M_TEST_DEPS} engine_test_main GTest::gmock)
    # One CTest entry per test, each in a process of its own: no test leans on one that ran before it.
    # Listed when CTest runs, so a build does not start every sanitised binary. No environment: tests
    # find the source tree from a compile-time path (engine/testing), so a test runs the same anywhere.
    gtest_discover_tests(${name}_test
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      PROPERTIES TIMEOUT 300)
  endif()
endfunction()
