# Helpers shared by the folder builds.

# kv_sources(VAR DIR): the C++ sources directly inside DIR.
function(kv_sources var dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${var} ${_src} PARENT_SCOPE)
endfunction()

# The builds of the library: a source file whose name ends in _<build>.cpp
# (or, in the tests, _<build>_test.cpp) belongs to that build only.
set(KV_LIB_BUILDS ui render w16)

# kv_build_sources(VAR DIR BUILD): DIR's sources for one build: every source
# not named for a build, and those named for BUILD.
function(kv_build_sources var dir build)
  kv_sources(_src ${dir})
  foreach(_other ${KV_LIB_BUILDS})
    if(NOT _other STREQUAL build)
      list(FILTER _src EXCLUDE REGEX "_${_other}(_test)?\\.cpp$")
    endif()
  endforeach()
  set(${var} ${_src} PARENT_SCOPE)
endfunction()

# kv_folder_library(NAME DIR [LINKS...]): DIR's sources as one static library,
# or an interface library while the folder is still empty.
function(kv_folder_library name dir)
  kv_sources(_src ${dir})
  if(_src)
    add_library(${name} STATIC ${_src})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# kv_test(NAME DIR LABEL [LINKS...]): one test program from DIR's sources,
# run through the shared test main that checks the platform ledgers. DIR is
# the mirror folder under tests/ of the code tested; while it holds no source
# there is no program, so a test filed beside its folder is never built there.
function(kv_test name dir label)
  kv_sources(_src ${dir})
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE kvtestmain ${ARGN} GTest::gtest)
  target_compile_definitions(${name} PRIVATE KV_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
                                             KV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} PROPERTIES LABELS ${label} DISCOVERY_TIMEOUT 60)
endfunction()

# kv_build_test(NAME DIR LABEL BUILD PREFIX [LINKS...]): like kv_test, from
# DIR's sources for one build of the library (kv_build_sources); the tests are
# named PREFIX<suite>.<test> so that two builds' runs of one source keep
# apart names in CTest. PREFIX may be "".
function(kv_build_test name dir label build prefix)
  kv_build_sources(_src ${dir} ${build})
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE kvtestmain ${ARGN} GTest::gtest)
  target_compile_definitions(${name} PRIVATE KV_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
                                             KV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} TEST_PREFIX "${prefix}" PROPERTIES LABELS ${label} DISCOVERY_TIMEOUT 60)
endfunction()
