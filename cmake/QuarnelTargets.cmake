# Helpers that turn the folder layout into targets. Sources are found by globbing,
# so adding a .cpp file to a folder needs no edit here.

# A header-only Debian library in the cross-build: the target reads the library's folder
# under /usr/include through a folder that holds only it (the rest of /usr/include is for
# the host compiler).
function(quarnel_cross_headers target scope folder)
  set(dir ${CMAKE_BINARY_DIR}/${folder}-include)
  file(MAKE_DIRECTORY ${dir})
  file(CREATE_LINK /usr/include/${folder} ${dir}/${folder} SYMBOLIC)
  target_include_directories(${target} SYSTEM ${scope} ${dir})
endfunction()

# Engine folders: one OBJECT library each, all combined into quarnel_engine.
set_property(GLOBAL PROPERTY QUARNEL_ENGINE_OBJECTS "")

function(quarnel_engine_folder name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_library(${name} OBJECT ${srcs})
  target_compile_options(${name} PRIVATE ${QUARNEL_WARNINGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC quarnel_platform quarnel_engine_deps)
  set_property(GLOBAL APPEND PROPERTY QUARNEL_ENGINE_OBJECTS ${name})
endfunction()

# A test binary for one folder group of tests/. Optional: LABELS <label>... for its tests.
function(quarnel_test_folder name dir)
  cmake_parse_arguments(ARG "" "" "LABELS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${QUARNEL_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    QUARNEL_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    QUARNEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE quarnel_engine quarnel_platform GTest::gtest_main GTest::gmock)
  if(CMAKE_CROSSCOMPILING)
    # Under Wine the test binaries are run whole by the CI script.
    add_test(NAME ${name} COMMAND ${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
