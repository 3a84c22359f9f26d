// The tool windows: the opening-book list and the static evaluation. Both
// are non-modal top-level windows, shown and hidden by the View menu.
#pragma once
#include <FL/Fl_Double_Window.H>

class ListBox;
class TextBox;

class BookWindow : public Fl_Double_Window {
 public:
  BookWindow(int x, int y);
  void SetList(const char* const* lines, int count);
  // A note in place of the list (why there is no book); "" shows the list.
  void SetNote(const char* text);

  ListBox* list;
  TextBox* note;
};

class EvalWindow : public Fl_Double_Window {
 public:
  EvalWindow(int x, int y);
  // The values of the "info" reply, in its order (gui/core/gamepane.h).
  void SetFields(const char* const* values);

 private:
  TextBox* fields_[15];
};
