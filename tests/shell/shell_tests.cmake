# The shell: a scripted client drives ShellMain on a fake clock.
velmor_test(shell_tests shell
  SOURCES shell/shell_harness.cpp shell/run_test.cpp
  LIBS velmor_shell)
