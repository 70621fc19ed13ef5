# Shared build rules: one static library per folder under libs/, one test
# executable per library, warnings and sanitizers applied everywhere.

# NOTE: scripts/build sets the cache's base folder to the checkout, so that a
# clone elsewhere on the machine hits the same entries. QUORVEL_CCACHE=0 turns
# the cache off.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT "$ENV{QUORVEL_CCACHE}" STREQUAL "0")
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# mold links the large sanitized test executables in seconds.
find_program(MOLD_PROGRAM mold)
if(MOLD_PROGRAM)
  add_link_options(-fuse-ld=mold)
endif()

add_compile_options(-Wall -Wextra -Wpedantic)
if(QUORVEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)

# quorvel_library(NAME [DEPS targets...] [PRIVATE_DEPS targets...])
# Sources: every .cpp under the calling folder except tests/, fuzz/ and bench/.
# The include root is libs/, so code includes "NAME/module/file.h".
function(quorvel_library name)
  cmake_parse_arguments(A "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/(tests|fuzz|bench)/")
  foreach(pattern IN LISTS A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${pattern}")
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/libs)
    target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/libs)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# quorvel_tests(NAME [DEPS targets...] [LABEL label]): builds tests/*.cpp of
# the calling folder into NAME_tests and registers every test case with CTest,
# labelled with the library's folder name (`ctest -L markdown`).
function(quorvel_tests name)
  cmake_parse_arguments(A "" "LABEL" "DEPS;PROPERTIES" ${ARGN})
  if(NOT A_LABEL)
    get_filename_component(A_LABEL ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name}_tests ${srcs})
  target_link_libraries(${name}_tests PRIVATE ${name} ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # NOTE: relative to the test's working folder (its binary folder), so the
  # compiled tests do not depend on where the checkout lies and the compiler
  # cache serves every clone.
  file(RELATIVE_PATH source_dir ${CMAKE_CURRENT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name}_tests PRIVATE QUORVEL_SOURCE_DIR="${source_dir}")
  # NOTE: a bounded time per test, so a hang fails one test instead of the run.
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS ${A_LABEL} ${A_PROPERTIES})
endfunction()
