# Helpers shared by the folder builds.

# kv_sources(VAR DIR): the C++ sources directly inside DIR.
function(kv_sources var dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp)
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
