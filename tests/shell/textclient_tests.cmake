# velmor-shell's text client: start-up, commands, input and output against a
# recorder in place of the shell.
velmor_test(textclient_tests shell
  SOURCES shell/textclient_startup_test.cpp shell/textclient_command_test.cpp
    shell/textclient_input_test.cpp shell/textclient_output_test.cpp
  LIBS velmor_textclient)
