#include "gui/fltk/forms.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Repeat_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/core/dialogs.h"
#include "gui/core/engineparams.h"
#include "gui/core/gamefiles.h"
#include "gui/core/seams.h"
#include "gui/fltk/fltkview.h"
#include "gui/fltk/mainwin.h"
#include "gui/fltk/panes.h"

// ---- Layout ----

// Margin of a form, gap between controls, and the heights of a row and of
// a field in it (its buttons are BUTTON_W by BUTTON_H).
constexpr int MARGIN = 10;
constexpr int GAP = 6;
constexpr int ROW_H = 26;
constexpr int FIELD_H = 22;

// Characters of a number field of Set Engine Parameters.
constexpr int ENGINE_FIELD_MAX = 10;
// Characters of the clock fields.
constexpr int CLOCK_FIELD_MAX = 10;

// A clock of Adjust Clocks: a field that keeps the text as typed (the core
// checks it at OK, and refuses what is no clock, rather than the field
// turning it into another number) and two arrows that step a clock by a
// second, as the Up and Down keys in the field do.
class ClockField : public Fl_Group {
 public:
  ClockField(int x, int y, int w, int h, const char* label) : Fl_Group(x, y, w, h, label) {
    const int bw = h / 2 + 2;
    input_ = new Fl_Input(x, y, w - bw, h);
    input_->maximum_size(CLOCK_FIELD_MAX);
    up_ = new Fl_Repeat_Button(x + w - bw, y, bw, h / 2, "@-28>");
    down_ = new Fl_Repeat_Button(x + w - bw, y + h - h / 2, bw, h / 2, "@-22>");
    up_->callback(ArrowCb, reinterpret_cast<void*>(static_cast<intptr_t>(1)));
    down_->callback(ArrowCb, reinterpret_cast<void*>(static_cast<intptr_t>(-1)));
    up_->clear_visible_focus();
    down_->clear_visible_focus();
    end();
  }
  int handle(int event) override {
    if ((event == FL_KEYDOWN || event == FL_SHORTCUT) && Fl::focus() == input_ &&
        (Fl::event_key() == FL_Up || Fl::event_key() == FL_Down)) {
      Step(Fl::event_key() == FL_Up ? 1 : -1);
      return 1;
    }
    if (event == FL_FOCUS) return input_->take_focus();
    return Fl_Group::handle(event);
  }
  Fl_Input* Field() { return input_; }

 private:
  void Step(int delta) {
    std::string text = input_->value();
    if (UI_StepClock(&text, delta)) input_->value(text.c_str());
  }
  static void ArrowCb(Fl_Widget* w, void* delta) {
    static_cast<ClockField*>(w->parent())->Step(static_cast<int>(reinterpret_cast<intptr_t>(delta)));
  }
  Fl_Input* input_;
  Fl_Repeat_Button* up_;
  Fl_Repeat_Button* down_;
};

// ---- A form over a dialog record ----

// The form of one dialog record: its controls are bound to the record's
// fields. After each button, radio button or list choice the form writes the
// fields, lets the core act, shows the fields again and closes once the core
// has closed the dialog.
class Form : public Fl_Double_Window {
 public:
  Form(GuiDialog* dlg, int w, int h, const char* title);

  // Controls bound to the record, placed in form coordinates. id is the
  // control's number (traced, for the tests to find it).
  Fl_Input* Text(int id, int x, int y, int w, const char* label, std::string* field, int max);
  Fl_Input* Number(int id, int x, int y, int w, const char* label, std::string* field, int max);
  // A text field with a drop-down list of choices.
  Fl_Input* Combo(int id, int x, int y, int w, const char* label, std::string* field, int max,
                  const std::vector<std::string>& choices);
  ClockField* Spin(int id, int x, int y, int w, const char* label, std::string* field);
  Fl_Round_Button* Radio(int id, int x, int y, int w, const char* label, int* field);
  Fl_Check_Button* Check(int id, int x, int y, int w, const char* label, int* field);
  // A list; a double click on an entry is OK when double_click_ok.
  Fl_Hold_Browser* List(int id, int x, int y, int w, int h, std::vector<std::string>* entries, int* selected,
                        bool double_click_ok);
  Fl_Button* Button(int id, int x, int y, int w, const char* label);
  // OK (the Enter key) and, unless ok_only, Cancel at the bottom right.
  void Buttons(bool ok_only);
  // A text that is not bound (a label, an unused field).
  Fl_Box* Label(int x, int y, int w, int h, const char* text, Fl_Align align = FL_ALIGN_LEFT | FL_ALIGN_INSIDE);

  // Shows the form modal over the main window and waits until it closes.
  void Run();

 private:
  // A text or number field, labelled on its left, holding field.
  Fl_Input* Field(int id, Fl_Input* in, std::string* field, int max);

  struct TextField {
    Fl_Input* input;
    std::string* field;
  };
  struct RadioField {
    Fl_Button* button;
    int id;
    int* field;
  };
  struct CheckField {
    Fl_Button* button;
    int* field;
  };
  struct ListField {
    ListBox* list;
    std::vector<std::string>* entries;
    int* selected;
    std::vector<std::string> shown;  // the entries the list holds now
  };

  void Trace(int id, const Fl_Widget* w);
  // The record's fields into the controls, and back.
  void Show();
  void Store();
  void Act(int control);

  static void ButtonCb(Fl_Widget* w, long control);
  static void ListCb(Fl_Widget* w, long control);
  static void CloseCb(Fl_Widget* w, void*);

  GuiDialog* dlg_;
  std::vector<TextField> texts_;
  std::vector<RadioField> radios_;
  std::vector<CheckField> checks_;
  std::vector<ListField> lists_;
  std::vector<int> double_click_ok_;  // the lists whose double click is OK
};

Form::Form(GuiDialog* dlg, int w, int h, const char* title) : Fl_Double_Window(w, h, title), dlg_(dlg) {
  callback(CloseCb);
  UI_Trace('=', "form " + std::to_string(dlg->id) + " " + title);
}

void Form::Trace(int id, const Fl_Widget* w) {
  UI_Trace('=', "control " + std::to_string(id) + " " + std::to_string(w->x()) + " " + std::to_string(w->y()) + " " +
                    std::to_string(w->w()) + " " + std::to_string(w->h()));
}

// A field's label stands left of it, right-aligned.
static void LabelLeft(Fl_Widget* w) { w->align(FL_ALIGN_LEFT); }

Fl_Input* Form::Field(int id, Fl_Input* in, std::string* field, int max) {
  LabelLeft(in);
  in->maximum_size(max);
  texts_.push_back({in, field});
  Trace(id, in);
  return in;
}

Fl_Input* Form::Text(int id, int x, int y, int w, const char* label, std::string* field, int max) {
  return Field(id, new Fl_Input(x, y, w, FIELD_H, label), field, max);
}

Fl_Input* Form::Number(int id, int x, int y, int w, const char* label, std::string* field, int max) {
  return Field(id, new Fl_Int_Input(x, y, w, FIELD_H, label), field, max);
}

Fl_Input* Form::Combo(int id, int x, int y, int w, const char* label, std::string* field, int max,
                      const std::vector<std::string>& choices) {
  Fl_Input_Choice* c = new Fl_Input_Choice(x, y, w, FIELD_H, label);
  LabelLeft(c);
  // A "/" or "\\" in a menu item's path is escaped, else "1/2-1/2" would
  // become a submenu.
  for (const std::string& choice : choices) {
    std::string path;
    for (char ch : choice) {
      if (ch == '/' || ch == '\\') path += '\\';
      path += ch;
    }
    c->menubutton()->add(path.c_str());
  }
  c->input()->maximum_size(max);
  texts_.push_back({c->input(), field});
  Trace(id, c);
  return c->input();
}

ClockField* Form::Spin(int id, int x, int y, int w, const char* label, std::string* field) {
  ClockField* s = new ClockField(x, y, w, FIELD_H, label);
  LabelLeft(s);
  // Its text is read and set as a text field's.
  texts_.push_back({s->Field(), field});
  Trace(id, s);
  return s;
}

Fl_Round_Button* Form::Radio(int id, int x, int y, int w, const char* label, int* field) {
  Fl_Round_Button* b = new Fl_Round_Button(x, y, w, FIELD_H, label);
  b->type(FL_RADIO_BUTTON);
  b->callback(ButtonCb, id);
  radios_.push_back({b, id, field});
  Trace(id, b);
  return b;
}

Fl_Check_Button* Form::Check(int id, int x, int y, int w, const char* label, int* field) {
  Fl_Check_Button* b = new Fl_Check_Button(x, y, w, FIELD_H, label);
  checks_.push_back({b, field});
  Trace(id, b);
  return b;
}

Fl_Hold_Browser* Form::List(int id, int x, int y, int w, int h, std::vector<std::string>* entries, int* selected,
                            bool double_click_ok) {
  // Every release reports (a double click's second too), so the form may
  // close with the button already up. The entries are shown as they are.
  ListBox* b = new ListBox(x, y, w, h);
  b->column_char(0);
  b->callback(ListCb, id);
  lists_.push_back({b, entries, selected, {}});
  if (double_click_ok) double_click_ok_.push_back(id);
  Trace(id, b);
  return b;
}

Fl_Button* Form::Button(int id, int x, int y, int w, const char* label) {
  Fl_Button* b = id == IDOK ? new Fl_Return_Button(x, y, w, BUTTON_H, label) : new Fl_Button(x, y, w, BUTTON_H, label);
  b->callback(ButtonCb, id);
  Trace(id, b);
  return b;
}

void Form::Buttons(bool ok_only) {
  const int y = h() - MARGIN - BUTTON_H;
  int x = w() - MARGIN - BUTTON_W;
  if (!ok_only) {
    Button(IDCANCEL, x, y, BUTTON_W, "Cancel");
    x -= BUTTON_W + GAP;
  }
  Button(IDOK, x, y, BUTTON_W, "OK");
}

Fl_Box* Form::Label(int x, int y, int w, int h, const char* text, Fl_Align align) {
  Fl_Box* b = new Fl_Box(x, y, w, h, text);
  b->align(align);
  return b;
}

void Form::Show() {
  for (TextField& t : texts_)
    if (t.input->value() != *t.field) t.input->value(t.field->c_str());
  for (RadioField& r : radios_) r.button->value(*r.field == r.id);
  for (CheckField& c : checks_) c.button->value(*c.field != 0);
  for (ListField& l : lists_) {
    if (l.shown != *l.entries) {
      l.list->clear();
      for (const std::string& e : *l.entries) l.list->add(e.c_str());
      l.shown = *l.entries;
    }
    const int want = *l.selected + 1;
    if (l.list->value() != want) {
      if (want >= 1 && want <= l.list->size()) {
        l.list->value(want);
        l.list->middleline(want);
      } else {
        l.list->deselect();
      }
    }
  }
}

void Form::Store() {
  for (TextField& t : texts_) *t.field = t.input->value();
  for (RadioField& r : radios_)
    if (r.button->value()) *r.field = r.id;
  for (CheckField& c : checks_) *c.field = c.button->value() ? 1 : 0;
  for (ListField& l : lists_) *l.selected = l.list->value() - 1;
}

void Form::Act(int control) {
  Store();
  UI_DialogAct(dlg_, control);
  if (dlg_->closed) {
    hide();
    return;
  }
  Show();
}

void Form::ButtonCb(Fl_Widget* w, long control) { static_cast<Form*>(w->window())->Act(static_cast<int>(control)); }

void Form::ListCb(Fl_Widget* w, long control) {
  Form* f = static_cast<Form*>(w->window());
  Fl_Hold_Browser* list = static_cast<Fl_Hold_Browser*>(w);
  const bool ok =
      std::find(f->double_click_ok_.begin(), f->double_click_ok_.end(), control) != f->double_click_ok_.end();
  if (ok && Fl::event_clicks() && list->value() > 0) {
    Fl::event_clicks(0);
    f->Act(IDOK);
    return;
  }
  f->Act(static_cast<int>(control));
}

// The close box and Escape are Cancel.
void Form::CloseCb(Fl_Widget* w, void*) { static_cast<Form*>(w)->Act(IDCANCEL); }

void Form::Run() {
  end();
  set_modal();
  Show();
  // Centred over the main window, on the screen.
  int x = main_window->x() + (main_window->w() - w()) / 2;
  int y = main_window->y() + (main_window->h() - h()) / 2;
  int sx, sy, sw, sh;
  Fl::screen_work_area(sx, sy, sw, sh, main_window->x(), main_window->y());
  x = std::max(sx, std::min(x, sx + sw - w()));
  y = std::max(sy, std::min(y, sy + sh - h()));
  position(x, y);
  show();
  for (const ListField& l : lists_)
    UI_Trace('=', "list " + std::to_string(l.list->size()) + " entries " + std::to_string(l.list->RowHeight()));
  UI_Trace('=', "form " + std::to_string(dlg_->id) + " at " + std::to_string(x) + " " + std::to_string(y) + " " +
                    std::to_string(w()) + " " + std::to_string(h()));
  while (shown()) Fl::wait();
  UI_Trace('=', "form " + std::to_string(dlg_->id) + " closed " + std::to_string(dlg_->closed ? dlg_->result : 0));
}

// ---- The dialogs ----

static void About(AboutDlg* d) {
  Form f(d, 260, 110, d->title.c_str());
  f.Label(MARGIN, MARGIN, 240, 40, d->text.c_str(), FL_ALIGN_CENTER | FL_ALIGN_INSIDE);
  f.Buttons(true);
  f.Run();
}

static void TimeControl(TimeControlDlg* d) {
  Form f(d, 330, 140, "Set Time Control");
  static const char* const KINDS[3] = {"Tournament", "Sudden Death", "Average Time"};
  for (int i = 0; i < 3; i++) f.Radio(IDC_RADIO_1 + i, MARGIN, MARGIN + i * ROW_H, 120, KINDS[i], &d->radio);
  const int fx = 230, fw = 90;
  f.Number(IDC_TC_MOVES, fx, MARGIN, fw, "Moves:", &d->moves, TC_FIELD_MAX);
  f.Number(IDC_TC_SECONDS, fx, MARGIN + ROW_H, fw, "Seconds:", &d->seconds, TC_FIELD_MAX);
  f.Number(IDC_TC_INCREMENT, fx, MARGIN + 2 * ROW_H, fw, "Increment:", &d->increment, TC_FIELD_MAX);
  f.Buttons(false);
  f.Run();
}

static void AdjustClocks(AdjustClocksDlg* d) {
  Form f(d, 280, 110, "Adjust Clocks");
  f.Spin(IDC_WHITE_CLOCK, 110, MARGIN, 120, "White Clock:", &d->white);
  f.Spin(IDC_BLACK_CLOCK, 110, MARGIN + ROW_H, 120, "Black Clock:", &d->black);
  f.Label(235, MARGIN, 40, FIELD_H, "s");
  f.Label(235, MARGIN + ROW_H, 40, FIELD_H, "s");
  f.Buttons(false);
  f.Run();
}

static void PlayerName(PlayerNameDlg* d) {
  Form f(d, 320, 80, "Player Name");
  f.Text(IDC_PLAYER_NAME, 60, MARGIN, 250, "Name:", &d->name, PLAYER_NAME_MAX);
  f.Buttons(true);
  f.Run();
}

static void Promote(PromoteDlg* d) {
  Form f(d, 230, 2 * ROW_H + 2 * MARGIN + BUTTON_H + MARGIN, "Pawn Promotion");
  static const char* const PIECES[4] = {"Knight", "Bishop", "Rook", "Queen"};
  static const int IDS[4] = {IDC_RADIO_1, IDC_RADIO_2, IDC_RADIO_3, IDC_RADIO_QUEEN};
  for (int i = 0; i < 4; i++)
    f.Radio(IDS[i], MARGIN + (i % 2) * 100, MARGIN + (i / 2) * ROW_H, 95, PIECES[i], &d->radio);
  f.Buttons(true);
  f.Run();
}

static void Adjudicate(AdjudicateDlg* d) {
  Form f(d, 280, 150, "Adjudicate Game");
  static const char* const RESULTS[3] = {"White Wins", "Black Wins", "Draw"};
  for (int i = 0; i < 3; i++) f.Radio(IDC_RADIO_1 + i, MARGIN, MARGIN + i * ROW_H, 120, RESULTS[i], &d->radio);
  f.Check(IDC_RATED_GAME, 150, MARGIN, 120, "Rated Game", &d->rated);
  f.Buttons(false);
  f.Run();
}

static void EngineParams(EngineParamsDlg* d) {
  // Three columns: the settings files, the check boxes, the number fields
  // (the used ones, then the six that stay empty).
  const int list_w = 150, check_x = MARGIN + list_w + 2 * MARGIN, check_w = 200;
  const int label_w = 190, field_w = 80;
  const int field_x = check_x + check_w + MARGIN + label_w;
  const int rows = ENGINE_NUMBERS + 6;
  const int top = MARGIN + 18;
  const int width = field_x + field_w + MARGIN;
  const int height = top + rows * ROW_H + MARGIN + BUTTON_H + MARGIN;
  Form f(d, width, height, "Set Engine Parameters");
  // The settings files, and under them the name of a new one.
  f.Label(MARGIN, MARGIN, list_w, 16, "Settings file:");
  f.List(IDC_INI_LIST, MARGIN, top, list_w, (rows - 2) * ROW_H - GAP, &d->files, &d->selected, false);
  f.Label(MARGIN, top + (rows - 2) * ROW_H, list_w, FIELD_H, "New settings file:");
  f.Text(IDC_INI_NEW, MARGIN, top + (rows - 1) * ROW_H, list_w, "", &d->new_file, INI_NAME_MAX);
  for (int i = 0; i < ENGINE_CHECKS; i++)
    f.Check(ENGINE_CHECK_CONTROLS[i].control, check_x, top + i * ROW_H, check_w, ENGINE_CHECK_CONTROLS[i].label,
            &d->checked[i]);
  for (int i = 0; i < ENGINE_NUMBERS; i++)
    f.Number(ENGINE_NUMBER_CONTROLS[i].control, field_x, top + i * ROW_H, field_w, ENGINE_NUMBER_CONTROLS[i].label,
             &d->number[i], ENGINE_FIELD_MAX);
  for (int i = 0; i < 6; i++) {
    // Shown for the layout's sake: empty, and never read.
    Fl_Input* unused =
        new Fl_Input(field_x, top + (ENGINE_NUMBERS + i) * ROW_H, field_w, FIELD_H, ENGINE_UNUSED_LABELS[i]);
    unused->align(FL_ALIGN_LEFT);
    unused->deactivate();
  }
  f.Buttons(false);
  f.Run();
}

static void LoadGame(LoadGameDlg* d) {
  Form f(d, 520, 360, "Load Game");
  f.List(IDC_LIST, MARGIN, MARGIN, 500, 270, &d->entries, &d->selected, true);
  f.Text(IDC_SEARCH_TEXT, 70, MARGIN + 270 + GAP, 500 + MARGIN - 70 - BUTTON_W - GAP, "Search:", &d->search,
         SEARCH_TEXT_MAX);
  f.Button(IDC_SEARCH, MARGIN + 500 - BUTTON_W, MARGIN + 270 + GAP - (BUTTON_H - FIELD_H) / 2, BUTTON_W, "Search");
  f.Buttons(false);
  f.Run();
}

static void SaveGame(SaveGameDlg* d) {
  Form f(d, 380, 7 * ROW_H + 2 * MARGIN + BUTTON_H + MARGIN, "Save Game");
  struct Row {
    int id;
    const char* label;
    std::string* field;
    int max;
  };
  const Row rows[6] = {{IDC_TAG_EVENT, "Event:", &d->event, TAG_EVENT_MAX},
                       {IDC_TAG_SITE, "Site:", &d->site, TAG_SITE_MAX},
                       {IDC_TAG_DATE, "Date:", &d->date, TAG_DATE_MAX},
                       {IDC_TAG_ROUND, "Round:", &d->round, TAG_ROUND_MAX},
                       {IDC_TAG_WHITE, "White:", &d->white, TAG_PLAYER_MAX},
                       {IDC_TAG_BLACK, "Black:", &d->black, TAG_PLAYER_MAX}};
  const int fx = 70, fw = 380 - fx - MARGIN;
  for (int i = 0; i < 6; i++) f.Text(rows[i].id, fx, MARGIN + i * ROW_H, fw, rows[i].label, rows[i].field, rows[i].max);
  f.Combo(IDC_TAG_RESULT, fx, MARGIN + 6 * ROW_H, 150, "Result:", &d->result_tag, TAG_RESULT_MAX, d->result_choices);
  f.Buttons(false);
  f.Run();
}

static void LoadPosition(LoadPositionDlg* d) {
  Form f(d, 520, 360, "Load Position");
  f.List(IDC_LIST, MARGIN, MARGIN, 500, 270, &d->entries, &d->selected, true);
  f.Text(IDC_SEARCH_TEXT, 70, MARGIN + 270 + GAP, 500 + MARGIN - 70, "Search:", &d->search, POSITION_SEARCH_MAX);
  f.Buttons(false);
  f.Run();
}

static void SavePosition(SavePositionDlg* d) {
  Form f(d, 380, 2 * ROW_H + 2 * MARGIN + BUTTON_H + MARGIN, "Save Position");
  f.Text(IDC_EPD_ID, 90, MARGIN, 280, "ID:", &d->epd_id, SAVE_POSITION_FIELD_MAX);
  f.Text(IDC_BEST_MOVE, 90, MARGIN + ROW_H, 280, "Best Move:", &d->best_move, SAVE_POSITION_FIELD_MAX);
  f.Buttons(false);
  f.Run();
}

int Forms_RunDialog(int dialog, void* record) {
  GuiDialog* d = static_cast<GuiDialog*>(record);
  if (!d || d->id != dialog) return 0;
  // A form made inside a callback must not join the group being built.
  Fl_Group::current(nullptr);
  switch (dialog) {
    case DLG_ABOUT: About(static_cast<AboutDlg*>(d)); break;
    case DLG_TIME_CONTROL: TimeControl(static_cast<TimeControlDlg*>(d)); break;
    case DLG_ADJUST_CLOCKS: AdjustClocks(static_cast<AdjustClocksDlg*>(d)); break;
    case DLG_PLAYER_NAME: PlayerName(static_cast<PlayerNameDlg*>(d)); break;
    case DLG_PROMOTE: Promote(static_cast<PromoteDlg*>(d)); break;
    case DLG_ADJUDICATE: Adjudicate(static_cast<AdjudicateDlg*>(d)); break;
    case DLG_ENGINE_PARAMS: EngineParams(static_cast<EngineParamsDlg*>(d)); break;
    case DLG_LOAD_GAME: LoadGame(static_cast<LoadGameDlg*>(d)); break;
    case DLG_SAVE_GAME: SaveGame(static_cast<SaveGameDlg*>(d)); break;
    case DLG_LOAD_POSITION: LoadPosition(static_cast<LoadPositionDlg*>(d)); break;
    case DLG_SAVE_POSITION: SavePosition(static_cast<SavePositionDlg*>(d)); break;
    default: return 0;
  }
  View_FocusMain();
  return d->closed ? d->result : 0;
}
