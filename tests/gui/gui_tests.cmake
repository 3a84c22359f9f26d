# The GUI velmor in a virtual X server of each test's own, driven with
# xdotool and seen through its trace and ImageMagick screenshots
# (tests/gui/velmorgui.py). Included from tests/CMakeLists.txt.
if(TARGET velmor)
  foreach(name start moves engine menus rotate_exit geometry promotion drag_cancel slide sizes xerror
               game selfplay setup settings copy_thinking look look_dialogs
               analyze_game analyze_epd places
               clocks clocks_stand clocks_takeback panes help_window frame_fit tall_window tall_panes opening_name
               eval_window)
    add_test(NAME gui_${name}
      COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/gui/gui_${name}.py
              --bin $<TARGET_FILE_DIR:velmor> --src ${CMAKE_SOURCE_DIR})
    set_tests_properties(gui_${name} PROPERTIES LABELS gui TIMEOUT 300)
  endforeach()
  # Without a window manager to run under, the geometry test skips.
  set_tests_properties(gui_geometry PROPERTIES SKIP_RETURN_CODE 77)
  # A limit on the address space, which the sanitizers' shadow memory cannot live with.
  set_tests_properties(gui_xerror PROPERTIES LABELS "gui;nosan")
endif()
