# Run by CTest when it starts (through a test program's include file, see
# quorvel_test_suites in quorvel.cmake): lists the program's test cases and
# writes one CTest test per Google Test suite into CTEST_FILE, named after
# the suite, that runs the suite's cases in one process. A sanitized test
# program takes about half a second to start and to be checked for leaks at
# exit, which per case was a third of the test run.
#
# Inputs: EXECUTABLE, WORKING_DIRECTORY, CTEST_FILE, LABELS (a list),
# CASE_SECONDS (the time limit of one case, which the test program's own
# main enforces), CASES_PER_TEST (a suite with more cases is split into
# tests of at most that many, "Suite#1", "Suite#2"..., so that no one
# process holds up a parallel run; 0 keeps every suite whole).

function(quorvel_write_suite_tests)
  execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
                  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
                  TIMEOUT 60
                  OUTPUT_VARIABLE listing
                  ERROR_VARIABLE errors
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${EXECUTABLE} failed (${result}):\n${listing}${errors}")
  endif()

  # Lines are either "Suite." (parameterised and typed suites carry a
  # "# TypeParam = ..." comment) or "  Case" (with a "# GetParam() = ..."
  # comment for a parameterised one). Names are C identifiers joined by
  # '/'; the comments' brackets and semicolons would split CMake's lists
  # and go.
  string(REGEX REPLACE "[][;]" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites)
  set(suite)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( *#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(cases_${suite})
    elseif(suite AND line MATCHES "^  ([A-Za-z_0-9][A-Za-z0-9_/]*)( *#.*)?$")
      list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
    endif()
  endforeach()

  set(script "")
  foreach(suite IN LISTS suites)
    # Disabled cases are left to Google Test, which skips them; a suite
    # with nothing else (the child halves of the crash tests, the crash
    # trials that a test of their own runs) gets no test.
    set(enabled)
    if(NOT suite MATCHES "(^|/)DISABLED_")
      foreach(case IN LISTS cases_${suite})
        if(NOT case MATCHES "^DISABLED_")
          list(APPEND enabled "${case}")
        endif()
      endforeach()
    endif()
    list(LENGTH enabled count)
    if(count EQUAL 0)
      continue()
    endif()

    set(groups 1)
    if(CASES_PER_TEST GREATER 0 AND count GREATER CASES_PER_TEST)
      math(EXPR groups "(${count} + ${CASES_PER_TEST} - 1) / ${CASES_PER_TEST}")
    endif()
    math(EXPR per_group "(${count} + ${groups} - 1) / ${groups}")
    foreach(group RANGE 1 ${groups})
      if(groups EQUAL 1)
        set(name "${suite}")
        set(filter "${suite}.*")
        set(size ${count})
      else()
        set(name "${suite}#${group}")
        math(EXPR first "(${group} - 1) * ${per_group}")
        list(SUBLIST enabled ${first} ${per_group} members)
        list(LENGTH members size)
        list(TRANSFORM members PREPEND "${suite}.")
        list(JOIN members ":" filter)
      endif()
      # The case limit is the program's own; this one only catches a
      # program that hangs outside any case (at start or at exit).
      math(EXPR timeout "${CASE_SECONDS} * ${size} + 120")
      # Skipped only when every case it ran was skipped (a display or a
      # tool the tests need is missing).
      if(size EQUAL 1)
        set(skipped "\\[  SKIPPED \\] 1 test, listed below")
      else()
        set(skipped "\\[  SKIPPED \\] ${size} tests, listed below")
      endif()
      string(APPEND script
        "add_test([==[${name}]==] \"${EXECUTABLE}\" [==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY \"${WORKING_DIRECTORY}\""
        " LABELS [==[${LABELS}]==] TIMEOUT ${timeout} SKIP_REGULAR_EXPRESSION [==[${skipped}]==])\n")
    endforeach()
  endforeach()
  file(WRITE "${CTEST_FILE}" "${script}")
endfunction()
