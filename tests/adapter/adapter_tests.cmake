# Tests of the UCI adapter (tolvex), included from tests/CMakeLists.txt.
velmor_test(adapter_tests adapter
  SOURCES adapter/text_test.cpp adapter/calculator_test.cpp adapter/log_test.cpp adapter/config_test.cpp
          adapter/chess_test.cpp
  LIBS tolvex_core)
velmor_test(platform_process_tests platform SOURCES platform/sync_process_test.cpp LIBS velmor_platform)

# Protocol tests drive the tolvex program over pipes.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME adapter_uci_startup
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/adapter/uci_startup_test.py $<TARGET_FILE:tolvex>)
set_tests_properties(adapter_uci_startup PROPERTIES LABELS adapter TIMEOUT 60)
