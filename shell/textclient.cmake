# The text client of velmor-shell as a library, so that tests can drive it
# against a recorder in place of the shell, and the executable over it.
add_library(velmor_textclient STATIC
  textclient.cpp
  textclient_input.cpp
  textclient_output.cpp
)
target_link_libraries(velmor_textclient PUBLIC velmor_engine velmor_text)
velmor_own_headers(velmor_textclient shell)

if(TARGET velmor_shell)
  add_executable(velmor-shell velmor_shell_main.cpp)
  target_link_libraries(velmor-shell PRIVATE velmor_textclient velmor_shell)
endif()
