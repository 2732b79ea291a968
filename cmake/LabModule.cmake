include(GoogleTest)

# A library's include root is a folder of links to the files and folders it owns, and nothing else:
# a source sees the headers of its own library and, through their include roots, of the libraries
# it links, so an include of anything it does not depend on fails to build. Paths are relative to
# the calling folder; includes keep naming the tree's own paths ("engine/core/object.h").
function(lab_include_root target)
  set(inc ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${inc})
  foreach(path ${ARGN})
    get_filename_component(abs ${path} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
    get_filename_component(parent ${inc}/${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${abs} ${inc}/${rel} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${inc})
  else()
    target_include_directories(${target} PUBLIC ${inc})
  endif()
endfunction()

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
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
  lab_include_root(${name} ${root})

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
