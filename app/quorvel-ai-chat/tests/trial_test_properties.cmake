# The new user's trials drive the whole program from outside, a minute or
# more a case in the sanitized build: a longer limit per case, and two of
# the run's slots, so that the program under test is not starved.
set_tests_properties(NewUserTrial PROPERTIES PROCESSORS 2 TIMEOUT 1500 ENVIRONMENT QUORVEL_TEST_CASE_SECONDS=900)
# The suites that start the program as a user does (program_under_test.h):
# scripts/test runs them a second time against the Release program.
set_tests_properties(NewUserTrial ProgramStartFailure ProgramQuit DesktopProgram ProgramEdges InstallTree
                     PROPERTIES LABELS "quorvel-ai-chat;whole-program")
