# The reader of the shell's replies and its command words, built against the
# client interface alone as the clients build it.
velmor_test(shell_replies_tests shell SOURCES shell/replies_test.cpp shell/commandwords_test.cpp LIBS velmor_shell_api)
# The shell: a scripted client drives ShellMain on a fake clock.
velmor_test(shell_tests shell
  SOURCES shell/shell_harness.cpp shell/run_test.cpp shell/commands_test.cpp shell/search_test.cpp shell/hazards_test.cpp shell/clock_test.cpp shell/report_test.cpp shell/oracle_test.cpp shell/stress_test.cpp
    shell/reentry_test.cpp shell/batch_test.cpp shell/vocabulary_test.cpp shell/refusal_test.cpp
    shell/batch_rule_test.cpp
  LIBS velmor_shell)
# Allocation failures: calloc is wrapped so that a test can refuse one.
velmor_test(shell_failure_tests shell
  SOURCES shell/shell_harness.cpp shell/failure_test.cpp
  LIBS velmor_shell)
target_link_options(shell_failure_tests PRIVATE -Wl,--wrap=calloc)
# The commands of the game record, game files and books.
velmor_test(shell_file_tests shell
  SOURCES shell/shell_harness.cpp shell/record_test.cpp shell/gamefiles_test.cpp shell/pgn_oracle_test.cpp
    shell/writes_test.cpp
  LIBS velmor_shell)
# "make_book" is checked against velmorx's build of the same games.
target_compile_definitions(shell_file_tests PRIVATE VELMORX_BIN="$<TARGET_FILE:velmorx>")
add_dependencies(shell_file_tests velmorx)
# The ends of jobs and games: every job's end announced, a full record's
# last move, the comment of a new game, loads that find no game.
velmor_test(shell_ends_tests shell
  SOURCES shell/shell_harness.cpp shell/batch_end_test.cpp shell/fullrecord_test.cpp shell/game_comment_test.cpp
    shell/load_game_test.cpp
  LIBS velmor_shell)
