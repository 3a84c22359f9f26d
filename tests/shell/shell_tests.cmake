# The shell: a scripted client drives ShellMain on a fake clock.
velmor_test(shell_tests shell
  SOURCES shell/shell_harness.cpp shell/run_test.cpp shell/commands_test.cpp shell/search_test.cpp shell/hazards_test.cpp shell/clock_test.cpp shell/report_test.cpp shell/oracle_test.cpp shell/stress_test.cpp
  LIBS velmor_shell)
