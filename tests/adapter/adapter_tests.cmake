# Tests of the UCI adapter (tolvex), included from tests/CMakeLists.txt.
velmor_test(adapter_tests adapter
  SOURCES adapter/text_test.cpp adapter/calculator_test.cpp adapter/log_test.cpp adapter/config_test.cpp
          adapter/chess_test.cpp adapter/engine_side_test.cpp
  LIBS tolvex_core)
velmor_test(platform_process_tests platform SOURCES platform/sync_process_test.cpp LIBS velmor_platform)

# Protocol tests drive the tolvex program over pipes.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME adapter_uci_startup
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/adapter/uci_startup_test.py $<TARGET_FILE:tolvex>)
# Also run by `make tsan`: the start-up threads (GUI reader, ticker) meet there.
set_tests_properties(adapter_uci_startup PROPERTIES LABELS "adapter;tsan" TIMEOUT 60)

# A FIFO in the place of the log, the log at the file-size limit, and the
# quit signals.
add_test(NAME adapter_writes
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/adapter/tolvex_writes_test.py $<TARGET_FILE:tolvex>)
set_tests_properties(adapter_writes PROPERTIES LABELS adapter TIMEOUT 300)

# The adapter with a scripted xboard engine; the slow cases run on their own.
function(adapter_engine_test short cases)
  add_test(NAME adapter_engine_${short}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/adapter/uci_engine_test.py $<TARGET_FILE:tolvex> ${cases})
  set_tests_properties(adapter_engine_${short} PROPERTIES LABELS adapter TIMEOUT 300)
endfunction()
adapter_engine_test(protocol EngineProtocolTest)
adapter_engine_test(late_move SlowEngineTest.test_late_move_of_an_abandoned_search_is_not_taken)
adapter_engine_test(throttle SlowEngineTest.test_throttle_holds_the_engine_to_its_share)
adapter_engine_test(silent_movetime SlowEngineTest.test_movetime_engine_that_never_moves_is_answered_for)
adapter_engine_test(stop_after_refusal SlowEngineTest.test_stop_after_a_refused_position_gives_no_second_best_move)
adapter_engine_test(polite_end SlowEngineTest.test_engine_that_ignores_quit_is_ended_politely)

# Real peers from Debian's packages (fairymax, phalanx, polyglot) and velmorx; engtool checks the moves.
function(adapter_real_peer_test short peer)
  add_test(NAME adapter_real_${short}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/adapter/real_peers_test.py $<TARGET_FILE:tolvex>
            $<TARGET_FILE:engtool> ${peer})
  set_tests_properties(adapter_real_${short} PROPERTIES LABELS adapter TIMEOUT 300)
endfunction()
# A check run with velmorx -x and with velmor-shell -x as tolvex's engine.
function(adapter_real_own_test short class)
  adapter_real_peer_test(${short}_velmorx ${class}.test_velmorx)
  adapter_real_peer_test(${short}_velmor_shell ${class}.test_velmor_shell)
  set_tests_properties(adapter_real_${short}_velmorx PROPERTIES ENVIRONMENT VELMORX=$<TARGET_FILE:velmorx>)
  set_tests_properties(adapter_real_${short}_velmor_shell PROPERTIES ENVIRONMENT
    VELMOR_SHELL=$<TARGET_FILE:velmor-shell>)
endfunction()
adapter_real_peer_test(fairymax RealEngines.test_fairymax)
adapter_real_peer_test(phalanx RealEngines.test_phalanx)
adapter_real_peer_test(phalanx_depth RealEngines.test_phalanx_depth_search)
adapter_real_peer_test(polyglot PolyglotClient)
adapter_real_peer_test(fairymax_depth RealEngines.test_fairymax_depth_and_clock_searches_to_mate)
adapter_real_peer_test(fairymax_castling RealEngines.test_fairymax_without_castling_rights)
adapter_real_peer_test(limits_fairymax MoveLimits.test_fairymax)
adapter_real_peer_test(limits_velmorx MoveLimits.test_velmorx)
set_tests_properties(adapter_real_limits_velmorx PROPERTIES ENVIRONMENT VELMORX=$<TARGET_FILE:velmorx>)
adapter_real_own_test(gui_illegal GuiIllegalMove)
adapter_real_peer_test(gui_illegal_phalanx GuiIllegalMove.test_phalanx)
adapter_real_peer_test(gui_illegal_fairymax GuiIllegalMove.test_fairymax)
adapter_real_own_test(refused_position RefusedPosition)
adapter_real_peer_test(refused_position_phalanx RefusedPosition.test_phalanx_takes_the_position)
adapter_real_own_test(record_full EngineRecordFull)
adapter_real_own_test(engine_killed EngineKilled)
adapter_real_peer_test(engine_killed_phalanx EngineKilled.test_phalanx)
adapter_real_own_test(quit_signal_at_start QuitSignalAtStart)
adapter_real_peer_test(quit_signal_at_start_phalanx QuitSignalAtStart.test_phalanx)
adapter_real_own_test(quit_unread_output QuitWithAnOutputNobodyReads)
adapter_real_peer_test(quit_unread_output_phalanx QuitWithAnOutputNobodyReads.test_phalanx)

# Our own chain: polyglot drives tolvex, tolvex drives velmorx -x, through a
# whole game (skipped while velmorx does not speak xboard).
add_test(NAME adapter_chain_velmorx
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/adapter/chain_test.py $<TARGET_FILE:tolvex>
          $<TARGET_FILE:engtool> $<TARGET_FILE:velmorx> -x)
set_tests_properties(adapter_chain_velmorx PROPERTIES LABELS adapter TIMEOUT 180 SKIP_RETURN_CODE 77)
