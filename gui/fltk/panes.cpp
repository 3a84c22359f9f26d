#include "gui/fltk/panes.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdlib>

#include "gui/core/gamepane.h"
#include "gui/core/guistate.h"
#include "gui/core/notify.h"
#include "gui/core/refresh.h"
#include "gui/core/seams.h"
#include "gui/core/textfile.h"
#include "gui/fltk/fltkview.h"

// Room inside a text box left and right of its text.
constexpr int TEXT_PAD = 3;
// Room around the widest text of each of the status bar's parts
// (UI_StatusSample).
constexpr int STATUS_PAD = 12;
// Widest text of the search pane's score.
static const char SCORE_SAMPLE[] = " Score: -99.99";

static int TextHeight() { return fl_height(UI_FONT, UI_TEXT_SIZE); }

// ---- TextBox ----

TextBox::TextBox(Fl_Boxtype b, int x, int y, int w, int h, Fl_Align align)
    : Fl_Box(b, x, y, w, h, nullptr), text_align_(align) {}

void TextBox::draw() {
  draw_box();
  const int dx = Fl::box_dx(box()) + TEXT_PAD, dy = Fl::box_dy(box());
  const int X = x() + dx, Y = y() + dy, W = w() - 2 * dx, H = h() - 2 * dy;
  if (W <= 0 || H <= 0 || text_.empty()) {
    if (elide_) tooltip(nullptr);
    return;
  }
  fl_push_clip(X, Y, W, H);
  fl_font(UI_FONT, UI_TEXT_SIZE);
  fl_color(FL_FOREGROUND_COLOR);
  const auto measure = [](const std::string& t) { return static_cast<int>(fl_width(t.c_str())); };
  // A wrapped text breaks only at blanks: a longer word is broken first.
  const std::string shown = elide_                          ? UI_ElideText(text_, W, measure)
                            : (text_align_ & FL_ALIGN_WRAP) ? UI_BreakLongWords(text_, W, measure)
                                                            : text_;
  fl_draw(shown.c_str(), X, Y, W, H, text_align_ | FL_ALIGN_INSIDE | FL_ALIGN_CLIP, nullptr, 0);
  fl_pop_clip();
  // The whole text is the tooltip only while it is cut here: a tooltip that
  // repeats a text shown whole would only hide what lies under it. The box
  // is drawn again whenever its text or its width changes.
  if (elide_) {
    if (shown == text_)
      tooltip(nullptr);
    else if (!tooltip() || text_ != tooltip())
      copy_tooltip(text_.c_str());
  }
}

void TextBox::Text(const char* text) {
  if (text_ == text) return;
  text_ = text;
  redraw();
}

// ---- ListBox ----

ListBox::ListBox(int x, int y, int w, int h) : Fl_Hold_Browser(x, y, w, h) {
  box(FL_DOWN_BOX);  // the browser's own frame, named so that it can be measured
  format_char(0);
  textfont(UI_FONT);
  textsize(UI_TEXT_SIZE);
  has_scrollbar(VERTICAL);
  when(FL_WHEN_RELEASE_ALWAYS);
}

int ListBox::RowHeight() {
  if (row_height_ == 0) {
    // Measured on a line of text added for a moment.
    add("Xg");
    row_height_ = item_height(item_last());
    remove(size());
  }
  return row_height_;
}

void ListBox::SetLines(const char* const* texts, int count) {
  clear();
  for (int n = 0; n < count; n++) add(texts[n]);
}

int ListBox::Rows() { return std::max(1, (h() - Fl::box_dh(box())) / RowHeight()); }

void ListBox::SelectShown(int line) {
  select(line);
  // The selected line becomes the last line shown, unless it is shown
  // already.
  const int rows = Rows();
  const int top = topline();
  if (line < top || line >= top + rows) topline(std::max(1, line - rows + 1));
}

void ListBox::FillRows() {
  const int rows = Rows();
  int top = topline();
  // No empty rows under the last line while lines above are out of view.
  if (top > 1 && size() - top + 1 < rows) top = std::max(1, size() - rows + 1);
  const int line = value();
  if (line > 0 && line >= top + rows) top = line - rows + 1;
  if (line > 0 && line < top) top = line;
  if (top != topline()) topline(top);
}

// ---- Game pane ----

static const struct {
  const char* label;
  int control;
} GAME_BUTTONS[4] = {{"<<", IDC_GAME_REWIND}, {"<", IDC_GAME_BACK}, {">", IDC_GAME_FORWARD}, {">>", IDC_GAME_FAST_FORWARD}};

static void GameButtonCallback(Fl_Widget*, void* control) {
  UI_GameButton(static_cast<int>(reinterpret_cast<intptr_t>(control)));
  View_FocusMain();
}

static void GameListCallback(Fl_Widget* w, void*) {
  ListBox* list = static_cast<ListBox*>(w);
  if (!Fl::event_clicks() || list->value() <= 0) return;
  Fl::event_clicks(0);
  UI_GameListPick(list->value() - 1);
  View_FocusMain();
}

GamePane::GamePane(int x, int y, int w, int h) : Fl_Group(x, y, w, h) {
  box(FL_THIN_UP_BOX);
  clock_height_ = TextHeight() + 4;
  btn_height_ = TextHeight() + 8;
  white_clock = new TextBox(FL_FLAT_BOX, x, y, 10, 10, FL_ALIGN_LEFT);
  black_clock = new TextBox(FL_FLAT_BOX, x, y, 10, 10, FL_ALIGN_RIGHT);
  opening = new TextBox(FL_FLAT_BOX, x, y, 10, 10, FL_ALIGN_LEFT);
  // A long opening name is cut at the pane's edge.
  opening->Elide(true);
  list = new ListBox(x, y, 10, 10);
  list->clear_visible_focus();
  list->callback(GameListCallback);
  for (int i = 0; i < 4; i++) {
    buttons[i] = new Fl_Button(x, y, 10, 10, GAME_BUTTONS[i].label);
    buttons[i]->labelsize(UI_TEXT_SIZE);
    buttons[i]->clear_visible_focus();
    buttons[i]->callback(GameButtonCallback, reinterpret_cast<void*>(static_cast<intptr_t>(GAME_BUTTONS[i].control)));
  }
  end();
  resize(x, y, w, h);
}

void GamePane::resize(int X, int Y, int W, int H) {
  Fl_Widget::resize(X, Y, W, H);
  const int ch = clock_height_, bh = btn_height_;
  const int half = (W - 10) / 2;
  white_clock->resize(X + 5, Y + 2, half, ch - 2);
  black_clock->resize(X + 5 + half, Y + 2, W - 10 - half, ch - 2);
  opening->resize(X + 5, Y + ch, W - 10, ch - 2);
  // The list shows whole lines only: its height is cut to a whole number
  // of them.
  int list_h = H - 2 * ch - 2 * bh;
  const int inner = list_h - Fl::box_dh(list->box()), row = list->RowHeight();
  if (inner > row) list_h -= inner % row;
  list->resize(X + 5, Y + 2 * ch, W - 10, list_h);
  list->FillRows();
  for (int i = 0; i < 4; i++) buttons[i]->resize(X + bh + 2 + i * (bh + 4), Y + H - bh - bh / 3, bh + 2, bh);
}

void GamePane::SetList(const char* const* lines, int count, int selected) {
  list->SetLines(lines, count);
  if (selected >= 0 && selected < count) list->SelectShown(selected + 1);
  // What the list holds now, read back from it, into the trace when it
  // changes (the tests compare it with the game played).
  std::string shown = "game list " + std::to_string(list->value());
  const char* sep = ": ";
  for (int n = 1; n <= list->size(); n++) {
    shown += sep;
    shown += list->text(n);
    sep = "|";
  }
  if (shown == traced_) return;
  traced_ = shown;
  UI_Trace('=', shown);
}

void GamePane::SetClocks(const char* white, const char* black) {
  // What the clocks show, for the tests, when it changes.
  if (white_clock->Text() != white || black_clock->Text() != black)
    UI_Trace('=', std::string("clocks ") + white + "|" + black);
  white_clock->Text(white);
  black_clock->Text(black);
}

void GamePane::SetOpening(const char* name) { opening->Text(name); }

// ---- Annotation pane ----

AnnotationPane::AnnotationPane(int x, int y, int w, int h) : Fl_Text_Editor(x, y, w, h) {
  buffer(new Fl_Text_Buffer());
  buffer()->add_modify_callback(Modified, this);
  textfont(UI_FONT);
  textsize(UI_TEXT_SIZE);
  wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
}

void AnnotationPane::Modified(int, int inserted, int deleted, int, const char*, void* self) {
  if (!static_cast<AnnotationPane*>(self)->loading_ && (inserted || deleted)) UI_AnnotationEdited();
}

int AnnotationPane::handle(int event) {
  const int used = Fl_Text_Editor::handle(event);
  // Leaving the field stores the comment being typed.
  if (event == FL_UNFOCUS) UI_StoreComment();
  return used;
}

void AnnotationPane::GetText(std::string* text) const {
  char* t = buffer()->text();
  *text = t ? t : "";
  std::free(t);
}

void AnnotationPane::SetText(const char* text) {
  loading_ = true;
  buffer()->text(text);
  loading_ = false;
}

// ---- Search pane ----

SearchPane::SearchPane(int x, int y, int w, int h) : Fl_Group(x, y, w, h) {
  box(FL_FLAT_BOX);
  score = new TextBox(FL_THIN_DOWN_BOX, x, y, 10, 10);
  pv = new TextBox(FL_THIN_DOWN_BOX, x, y, 10, 10);
  end();
  resize(x, y, w, h);
}

void SearchPane::resize(int X, int Y, int W, int H) {
  Fl_Widget::resize(X, Y, W, H);
  score->resize(X + 2, Y + 2, SearchWndWidth + 2, H - 4);
  pv->resize(X + SearchWndWidth + 8, Y + 2, W - SearchWndWidth - 12, H - 4);
}

void SearchPane::Set(const char* s, const char* p) {
  // What the pane shows, for the tests, when it changes.
  if (score->Text() != s || pv->Text() != p) UI_Trace('=', std::string("pane ") + s + "|" + p);
  score->Text(s);
  pv->Text(p);
}

// ---- Status bar ----

StatusBar::StatusBar(int x, int y, int w, int) : Fl_Group(x, y, w, TextHeight() + 8) {
  box(FL_FLAT_BOX);
  fl_font(UI_FONT, UI_TEXT_SIZE);
  int right = 0;
  for (int i = 0; i < 3; i++) {
    right += static_cast<int>(fl_width(UI_StatusSample(i).c_str())) + STATUS_PAD;
    right_[i] = right;
    parts[i] = new TextBox(FL_THIN_DOWN_BOX, x, y, 10, 10);
  }
  parts[3] = new TextBox(FL_FLAT_BOX, x, y, 10, 10);
  // The job's text may be cut at the bar's edge.
  parts[3]->Elide(true);
  end();
  resize(x, y, w, h());
}

void StatusBar::resize(int X, int Y, int W, int H) {
  Fl_Widget::resize(X, Y, W, H);
  int left = 0;
  for (int i = 0; i < 3; i++) {
    parts[i]->resize(X + left, Y + 2, right_[i] - left - 2, H - 2);
    left = right_[i];
  }
  parts[3]->resize(X + left, Y + 2, W > left ? W - left : 0, H - 2);
}

void StatusBar::Set(int part, const char* text) {
  if (part < 0 || part > 3) return;
  // What the bar shows, for the tests, when it changes.
  if (parts[part]->Text() != text) UI_Trace('=', "status " + std::to_string(part) + " " + text);
  parts[part]->Text(text);
}

void Panes_Measure() {
  fl_font(UI_FONT, UI_TEXT_SIZE);
  SearchWndWidth = static_cast<int>(fl_width(SCORE_SAMPLE)) + 16;
  SearchWndHeight = TextHeight() + 12;
}
