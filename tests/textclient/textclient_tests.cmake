# velmor-shell's text client: start-up, commands, input and output against a
# recorder in place of the shell.
velmor_test(textclient_tests shell
  SOURCES textclient/textclient_startup_test.cpp textclient/textclient_command_test.cpp
    textclient/textclient_input_test.cpp textclient/textclient_output_test.cpp
  LIBS velmor_textclient)

# velmor-shell itself over pipes, at the console and under the xboard
# protocol, and under a real xboard against fairymax.
if(TARGET velmor-shell)
  add_test(NAME velmor_shell_xboard_protocol
    COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/textclient/textclient_xboard_test.py $<TARGET_FILE:velmor-shell>)
  add_test(NAME velmor_shell_console
    COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/textclient/textclient_console_test.py $<TARGET_FILE:velmor-shell>)
  set_tests_properties(velmor_shell_xboard_protocol velmor_shell_console PROPERTIES LABELS shell TIMEOUT 300)
  if(VELMOR_SANITIZE)
    set_tests_properties(velmor_shell_xboard_protocol PROPERTIES ENVIRONMENT "VELMORX_TIME_SLACK=2.0")
  endif()
  add_test(NAME velmor_shell_xboard_match
    COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/console/xboard_match_test.py $<TARGET_FILE:velmor-shell>
      2 10 0.1 -x velmor-shell)
  set_tests_properties(velmor_shell_xboard_match PROPERTIES LABELS "shell;nosan" TIMEOUT 600)
endif()
