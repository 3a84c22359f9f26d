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
  add_test(NAME velmor_shell_record_and_names
    COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/textclient/textclient_record_names_test.py $<TARGET_FILE:velmor-shell>)
  set_tests_properties(velmor_shell_xboard_protocol velmor_shell_console velmor_shell_record_and_names
    PROPERTIES LABELS shell TIMEOUT 300)
  # The files it writes (FIFOs in their place, the file-size limit) and the
  # quit signals in every wait.
  add_test(NAME velmor_shell_writes
    COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/textclient/textclient_writes_test.py $<TARGET_FILE:velmor-shell>)
  set_tests_properties(velmor_shell_writes PROPERTIES LABELS shell TIMEOUT 300)
  if(VELMOR_SANITIZE)
    set_tests_properties(velmor_shell_xboard_protocol PROPERTIES ENVIRONMENT "VELMORX_TIME_SLACK=2.0")
  endif()
  add_test(NAME velmor_shell_xboard_match
    COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/console/xboard_match_test.py $<TARGET_FILE:velmor-shell>
      2 10 0.1 -x velmor-shell)
  set_tests_properties(velmor_shell_xboard_match PROPERTIES LABELS "shell;nosan" TIMEOUT 600)
endif()

# velmor-shell's sources see the libraries' public headers only: a source
# with what they see (no source root, unlike the tests) that includes the
# shell's internal header does not build.
add_library(textclient_header_probe OBJECT EXCLUDE_FROM_ALL textclient/header_probe.cpp)
set_property(TARGET textclient_header_probe PROPERTY INCLUDE_DIRECTORIES "")
target_link_libraries(textclient_header_probe PRIVATE velmor_textclient velmor_shell)
add_test(NAME textclient_public_headers_only
  COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target textclient_header_probe)
set_tests_properties(textclient_public_headers_only PROPERTIES LABELS shell
  PASS_REGULAR_EXPRESSION "shell/shellint\\.h: No such file")

# The ends of jobs the shell announces, the position of a dropped search, and
# file names the input line cannot hold.
velmor_test(textclient_jobs_names_tests shell
  SOURCES textclient/textclient_jobs_names_test.cpp
  LIBS velmor_textclient)
