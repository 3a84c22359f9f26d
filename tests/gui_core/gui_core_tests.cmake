# Tests of the GUI core (gui/core), included from tests/CMakeLists.txt. The
# test kit (scripted shell, recording view, fake clock) is a library of its
# own, for every test of the core.
add_library(velmor_gui_testkit STATIC gui_core/guitest.cpp)
target_link_libraries(velmor_gui_testkit PUBLIC velmor_gui_core GTest::gtest)
target_include_directories(velmor_gui_testkit PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/gui_core)

velmor_test(gui_core_tests gui_core
  SOURCES gui_core/seams_test.cpp gui_core/notify_test.cpp gui_core/client_test.cpp gui_core/settings_test.cpp
  LIBS velmor_gui_testkit)

# data/openings.epd is what tools/make_openings.py makes from its list (the
# moves played by pgn-extract).
add_test(NAME gui_openings_list_current
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/make_openings.py --check ${CMAKE_SOURCE_DIR}/data/openings.epd)
set_tests_properties(gui_openings_list_current PROPERTIES LABELS gui_core)
# data/move.wav is what tools/make_click.py makes.
add_test(NAME gui_click_sound_current
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/make_click.py --check ${CMAKE_SOURCE_DIR}/data/move.wav)
set_tests_properties(gui_click_sound_current PROPERTIES LABELS gui_core)

# The core with the real shell and engine, no toolkit.
if(TARGET velmor_shell)
  velmor_test(gui_core_integration_tests gui_core
    SOURCES gui_core/integration_test.cpp
    LIBS velmor_gui_testkit velmor_shell)
endif()
# The comment of a new game after an EPD record, with the real shell.
if(TARGET velmor_shell)
  velmor_test(gui_core_comment_tests gui_core
    SOURCES gui_core/comment_integration_test.cpp
    LIBS velmor_gui_testkit velmor_shell)
endif()

# The board window: BMP decoding (fixtures made by ImageMagick), geometry,
# hit test and drawing.
velmor_test(gui_board_tests gui_core
  SOURCES gui_core/bmp_fixture.cpp gui_core/bitmap_test.cpp gui_core/board_render_test.cpp
  LIBS velmor_gui_core)
# The board window's mouse, marks, moves and slide through the seams.
velmor_test(gui_board_state_tests gui_core
  SOURCES gui_core/board_test.cpp
  LIBS velmor_gui_testkit)
# The dialogs, the panes' actions, the rating and the clipboard texts.
velmor_test(gui_dialogs_tests gui_core
  SOURCES gui_core/dialogs_test.cpp gui_core/gamefiles_test.cpp gui_core/gamepane_test.cpp
          gui_core/rating_test.cpp gui_core/cliptext_test.cpp gui_core/writes_test.cpp
  LIBS velmor_gui_testkit)
# The PGN scanner and the clipboard's game texts against the game library.
velmor_test(gui_gamelib_tests gui_core
  SOURCES gui_core/pgnscan_test.cpp
  LIBS velmor_gui_testkit velmor_engine)
# Menus, keyboard entry, menu commands and setup mode.
velmor_test(gui_menu_tests gui_core
  SOURCES gui_core/menus_test.cpp gui_core/keys_test.cpp gui_core/commands_test.cpp gui_core/setup_test.cpp
          gui_core/player_test.cpp
  LIBS velmor_gui_testkit)
# Where the windows go: the main window's parts, the windows beside it, the
# places fitted onto a screen with window frames.
velmor_test(gui_places_tests gui_core
  SOURCES gui_core/places_test.cpp
  LIBS velmor_gui_core)
