# The GUI's dialogs, file choosers, clipboard, sound and help under Xvfb
# (tests/gui/formsgui.py on top of velmorgui.py). Included from
# tests/CMakeLists.txt.
if(TARGET velmor)
  foreach(name time settings adjudicate clipboard positions help_sound load_game games refusals)
    add_test(NAME gui_forms_${name}
      COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/gui/gui_forms_${name}.py
              --bin $<TARGET_FILE_DIR:velmor> --src ${CMAKE_SOURCE_DIR})
    set_tests_properties(gui_forms_${name} PROPERTIES LABELS gui TIMEOUT 300)
  endforeach()
endif()
