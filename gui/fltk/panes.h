// The panes of the main window: the game pane (clocks, opening, tags and
// moves, replay buttons), the annotation pane, the search pane and the
// status bar; and a text box that shows its text as it is.
#pragma once
#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Text_Editor.H>

#include <string>

class Fl_Button;

// A box with one line of text, drawn without FLTK's label symbols ("@")
// and cut at the box's edge.
class TextBox : public Fl_Box {
 public:
  TextBox(Fl_Boxtype box, int x, int y, int w, int h, Fl_Align align = FL_ALIGN_LEFT);
  void draw() override;
  void Text(const char* text);
  const std::string& Text() const { return text_; }
  // A text wider than the box ends in "..." where it is cut, and the whole
  // text is the box's tooltip.
  void Elide(bool on) { elide_ = on; }

 private:
  std::string text_;
  Fl_Align text_align_;
  bool elide_ = false;
};

// A list of lines (no format characters) with one selected.
class ListBox : public Fl_Hold_Browser {
 public:
  ListBox(int x, int y, int w, int h);
  void SetLines(const char* const* texts, int count);
  // Selects a line (from 1) and scrolls it into view.
  void SelectShown(int line);
  // Height of one line.
  int RowHeight();
  // The number of whole lines the list shows.
  int Rows();
  // After a change of height: the list scrolls back so that it shows as
  // many lines as it can, the selected one among them.
  void FillRows();

 private:
  int row_height_ = 0;
};

class GamePane : public Fl_Group {
 public:
  GamePane(int x, int y, int w, int h);
  void resize(int x, int y, int w, int h) override;
  void SetList(const char* const* lines, int count, int selected);
  void SetClocks(const char* white, const char* black);
  void SetOpening(const char* name);

  ListBox* list;
  TextBox* white_clock;
  TextBox* black_clock;
  TextBox* opening;
  Fl_Button* buttons[4];

 private:
  int clock_height_;
  int btn_height_;
  std::string traced_;
};

// The comment of the position; an edit by the user is noted to the core,
// and leaving the field stores it.
class AnnotationPane : public Fl_Text_Editor {
 public:
  AnnotationPane(int x, int y, int w, int h);
  int handle(int event) override;
  void GetText(std::string* text) const;
  void SetText(const char* text);

 private:
  static void Modified(int pos, int inserted, int deleted, int restyled, const char* deleted_text, void* self);
  bool loading_ = false;
};

class SearchPane : public Fl_Group {
 public:
  SearchPane(int x, int y, int w, int h);
  void resize(int x, int y, int w, int h) override;
  void Set(const char* score, const char* pv);

  TextBox* score;
  TextBox* pv;
};

// Three parts for the running search and, in the rest of the bar, the
// batch job's part.
class StatusBar : public Fl_Group {
 public:
  StatusBar(int x, int y, int w, int h);
  void resize(int x, int y, int w, int h) override;
  void Set(int part, const char* text);

  TextBox* parts[4];

 private:
  int right_[3];  // right edge of each search part
};

// Measures of the panes from the font: SearchWndWidth, SearchWndHeight.
void Panes_Measure();
