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

# Thin archives: a static library lists its objects instead of copying
# them, which keeps a build folder a third smaller.
foreach(lang C CXX ASM)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

# NOTE: executables are linked at a fixed address: the sanitized test
# programs then carry no load-time relocations (a fifth of their size).
add_link_options(-no-pie)

add_compile_options(-Wall -Wextra -Wpedantic)

# Source locations (__FILE__, std::source_location) name files relative to
# the checkout, so that log lines and stops show "app/quorvel-ai-chat/...",
# not the folders of the machine that built the program. The compiler cache
# rewrites the option by its base folder: clones still share entries.
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)

# Unity builds: each target's sources are compiled in batches of 32, so the
# framework's headers are parsed once a batch instead of once a file. With
# clang the sanitized tree took 42 CPU minutes in batches of 8, 33 in
# batches of 16 and 26 in batches of 32, whose largest batch needs 1 GB of
# memory. File-local names (anonymous namespaces, statics) must therefore be
# unique within a target: a redefinition after adding a file is mended by
# naming the helper after what it does. QUORVEL_UNITY=OFF compiles file by
# file.
option(QUORVEL_UNITY "Compile each target's sources in batches" ON)
set(CMAKE_UNITY_BUILD ${QUORVEL_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 32)
# g++ takes a batch's later files for headers and warns of every coroutine
# frame that holds a file-local type.
if(QUORVEL_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

# quorvel_isolate_macro_sources(TARGET): the target's sources that include
# the X11, EGL or GL headers are compiled alone: their macros (None,
# Status, Bool...) and the GL loader's ordering rule would reach every later
# file of a batch.
function(quorvel_isolate_macro_sources target)
  get_target_property(srcs ${target} SOURCES)
  foreach(src IN LISTS srcs)
    if(NOT IS_ABSOLUTE "${src}")
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(src MATCHES "\\.(cpp|c)$" AND EXISTS "${src}")
      file(STRINGS "${src}" hits REGEX "#include <(X11|EGL|GL|epoxy)/|SDL_syswm")
      if(hits)
        set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()

# Line tables are all a sanitizer report needs: full debug information made
# the Debug tree 20 GB, more than a CI machine may have free.
# QUORVEL_FULL_DEBUG_INFO=ON brings it back for a debugger.
option(QUORVEL_FULL_DEBUG_INFO "Full debug information in the Debug build" OFF)
if(NOT QUORVEL_FULL_DEBUG_INFO)
  add_compile_options($<$<CONFIG:Debug>:-g1>)
endif()
if(QUORVEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(QUORVEL_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# quorvel_fuzzer(NAME source [SOURCES more.cpp...] DEPS targets...): a
# libFuzzer target, built only in a fuzz build (scripts/build fuzz). SOURCES
# compiles a few files of a larger library in, where linking all of it is
# more than the target needs.
function(quorvel_fuzzer name source)
  if(NOT QUORVEL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${source} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# The npm tree (scripts/setup installs it): sources and assets that build
# steps turn into generated tables.
set(QUORVEL_NPM_MODULES ${PROJECT_SOURCE_DIR}/third_party/npm/node_modules)

find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)

# quorvel_library(NAME [DEPS targets...] [PRIVATE_DEPS targets...])
# Sources: every .cpp under the calling folder except tests/, fuzz/ and bench/.
# The include root is libs/, so code includes "NAME/module/file.h".
function(quorvel_library name)
  cmake_parse_arguments(A "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  # Matched below the library's folder, so that a checkout inside a folder
  # named like one of them still builds.
  set(kept)
  foreach(src IN LISTS srcs)
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${src})
    if(NOT rel MATCHES "(^|/)(tests|fuzz|bench)/")
      list(APPEND kept ${src})
    endif()
  endforeach()
  set(srcs ${kept})
  foreach(pattern IN LISTS A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${pattern}")
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/libs)
    target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
    quorvel_isolate_macro_sources(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/libs)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# quorvel_tests(NAME [DEPS targets...] [LABEL label]): builds tests/*.cpp of
# the calling folder into NAME_tests and registers its test suites with CTest,
# labelled with the library's folder name (`ctest -L markdown`).
function(quorvel_tests name)
  cmake_parse_arguments(A "" "LABEL" "DEPS" ${ARGN})
  if(NOT A_LABEL)
    get_filename_component(A_LABEL ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name}_tests ${srcs})
  target_link_libraries(${name}_tests PRIVATE ${name} ${A_DEPS} GTest::gtest GTest::gmock test_main)
  # NOTE: relative to the test executable's folder (testing/source_dir.h), so the
  # compiled tests do not depend on where the checkout lies and the compiler
  # cache serves every clone.
  file(RELATIVE_PATH source_dir ${CMAKE_CURRENT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name}_tests PRIVATE QUORVEL_SOURCE_DIR_FROM_BINARY="${source_dir}")
  quorvel_isolate_macro_sources(${name}_tests)
  quorvel_test_suites(${name}_tests LABELS ${A_LABEL})
endfunction()

# quorvel_test_suites(TARGET [LABELS labels...]): registers with CTest one
# test per Google Test suite of TARGET (a test program linking test_main),
# listed when CTest starts and again after each link (cmake/gtest_suites.cmake).
# QUORVEL_CASES_PER_TEST splits larger suites.
# NOTE: a bounded time per case (test_main's limit), so a hang fails one
# suite after one case's limit instead of holding up the run.
set(QUORVEL_CASE_SECONDS 300 CACHE STRING "Time limit of one test case, in seconds")
set(QUORVEL_CASES_PER_TEST 0 CACHE STRING "Most test cases one CTest test runs (0: a whole suite)")
function(quorvel_test_suites target)
  cmake_parse_arguments(A "" "" "LABELS" ${ARGN})
  set(script ${PROJECT_SOURCE_DIR}/cmake/gtest_suites.cmake)
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  set(exe "$<TARGET_FILE:${target}>")
  file(GENERATE OUTPUT ${include_file} CONTENT
"if(EXISTS \"${exe}\")
  if(NOT EXISTS \"${ctest_file}\" OR \"${exe}\" IS_NEWER_THAN \"${ctest_file}\" OR
     \"${script}\" IS_NEWER_THAN \"${ctest_file}\")
    set(EXECUTABLE \"${exe}\")
    set(WORKING_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}\")
    set(CTEST_FILE \"${ctest_file}\")
    set(LABELS [==[${A_LABELS}]==])
    set(CASE_SECONDS ${QUORVEL_CASE_SECONDS})
    set(CASES_PER_TEST ${QUORVEL_CASES_PER_TEST})
    include(\"${script}\")
    quorvel_write_suite_tests()
  endif()
  include(\"${ctest_file}\")
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# quorvel_icon_names(OUT [SUFFIX text] FILES files...): appends to OUT the icon
# names of the files (the file name without ".svg"), each followed by SUFFIX.
function(quorvel_icon_names out)
  cmake_parse_arguments(A "" "SUFFIX" "FILES" ${ARGN})
  set(names ${${out}})
  foreach(file IN LISTS A_FILES)
    get_filename_component(name ${file} NAME_WE)
    list(APPEND names "${name}${A_SUFFIX}")
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# quorvel_radix_icon_names(OUT): the radix icon names, in the order of the
# icon manifest of @radix-ui/react-icons (which ships its icons as
# components, listed by file name). Their SVG files are written at build
# time into QUORVEL_RADIX_ICON_SVG_DIR (libs/radix-icons).
set(QUORVEL_RADIX_ICON_SVG_DIR ${CMAKE_BINARY_DIR}/assets/radix-icons)
function(quorvel_radix_icon_names out)
  set(manifest ${QUORVEL_NPM_MODULES}/@radix-ui/react-icons/manifest.json)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest})
  file(READ ${manifest} manifest_json)
  string(JSON icon_count LENGTH "${manifest_json}" icons ":15")
  math(EXPR last "${icon_count} - 1")
  set(names "")
  foreach(i RANGE ${last})
    string(JSON name MEMBER "${manifest_json}" icons ":15" ${i})
    list(APPEND names "${name}")
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# quorvel_icon_set(TARGET SET ENUM NAMESPACE FOLDER NAMES names... DEPENDS files...)
# The static library of an icon set, generated at build time from its icon
# names (see cmake/icon_set.cmake): the enumeration, included as
# "<library folder>/<set>_icon_enum.h", and the asset-path table with the
# accessors that the hand-written "<library folder>/<set>_icon.h" declares.
# SOURCES and DEPS add hand-written code (the svg element builders).
function(quorvel_icon_set target)
  cmake_parse_arguments(A "" "SET;ENUM;NAMESPACE;FOLDER" "NAMES;DEPENDS;SOURCES;DEPS" ${ARGN})
  get_filename_component(lib_name ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(names_file ${CMAKE_CURRENT_BINARY_DIR}/icon_names.txt)
  list(JOIN A_NAMES "\n" names_text)
  file(CONFIGURE OUTPUT ${names_file} CONTENT "${names_text}\n" @ONLY)
  set(header ${CMAKE_CURRENT_BINARY_DIR}/include/${lib_name}/${A_SET}_icon_enum.h)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/generated/${A_SET}_icon_paths.cpp)
  add_custom_command(
    OUTPUT ${header} ${source}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/include/${lib_name} ${CMAKE_CURRENT_BINARY_DIR}/generated
    COMMAND ${CMAKE_COMMAND} -DNAMES=${names_file} -DSET=${A_SET} -DENUM=${A_ENUM} -DNAMESPACE=${A_NAMESPACE}
            -DFOLDER=${A_FOLDER} -DLIBRARY=${lib_name} -DHEADER=${header} -DSOURCE=${source}
            -P ${PROJECT_SOURCE_DIR}/cmake/icon_set.cmake
    DEPENDS ${names_file} ${A_DEPENDS} ${PROJECT_SOURCE_DIR}/cmake/icon_set.cmake
    COMMENT "Generating the ${A_SET} icon enumeration"
    VERBATIM)
  add_library(${target} STATIC ${header} ${source} ${A_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/libs ${CMAKE_CURRENT_BINARY_DIR}/include)
  if(A_DEPS)
    target_link_libraries(${target} PUBLIC ${A_DEPS})
  endif()
endfunction()
