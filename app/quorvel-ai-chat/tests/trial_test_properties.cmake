# The new user's trials drive the whole program from outside, a minute or
# more a case in the sanitized build: a longer limit per case, and two of
# the run's slots, so that the program under test is not starved.
set_tests_properties(NewUserTrial PROPERTIES PROCESSORS 2 TIMEOUT 1500 ENVIRONMENT QUORVEL_TEST_CASE_SECONDS=900)
