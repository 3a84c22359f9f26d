#include "gui/core/settings.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "gui/core/guistate.h"
#include "gui/core/ini.h"
#include "gui/core/seams.h"
#include "gui/core/view.h"

static const char SEC_TC[] = "TimeControl";
static const char SEC_ENGINE[] = "Engine";
static const char SEC_PREFS[] = "Preferences";

// Which way a key goes: read from the file, written to it, or both.
enum { KEY_READ = 1, KEY_WRITE = 2, KEY_BOTH = 3 };

struct IntKey {
  const char* section;
  const char* key;
  int tGUIPREFS::*field;
  int def;
  int use;
};

// The number keys of the settings record, in the order they are written.
// computer_rating defaults to the engine's real strength: with 0 the human's
// rating, computed against it, would sink towards 400.
static const IntKey INT_KEYS[] = {
    {SEC_ENGINE, "computer_rating", &tGUIPREFS::computer_rating, 2500, KEY_BOTH},
    {SEC_ENGINE, "book_variety", &tGUIPREFS::book_variety, 2, KEY_BOTH},
    {SEC_ENGINE, "book_style", &tGUIPREFS::book_style, 0, KEY_BOTH},
    {SEC_ENGINE, "ponder", &tGUIPREFS::ponder, 1, KEY_BOTH},
    {SEC_ENGINE, "transposition_table", &tGUIPREFS::transposition_table, 1, KEY_BOTH},
    {SEC_ENGINE, "persistent_ttable", &tGUIPREFS::persistent_ttable, 1, KEY_BOTH},
    {SEC_ENGINE, "learn_table", &tGUIPREFS::learn_table, 1, KEY_BOTH},
    {SEC_ENGINE, "ttable_size", &tGUIPREFS::ttable_size, 1024, KEY_BOTH},
    {SEC_ENGINE, "attention", &tGUIPREFS::attention, 100, KEY_WRITE},
    {SEC_ENGINE, "selectivity", &tGUIPREFS::selectivity, 1, KEY_BOTH},
    {SEC_ENGINE, "capture_search_depth", &tGUIPREFS::capture_search_depth, 13, KEY_BOTH},
    {SEC_ENGINE, "check_extension", &tGUIPREFS::check_extension, 1, KEY_BOTH},
    {SEC_ENGINE, "capture_extension", &tGUIPREFS::capture_extension, 1, KEY_BOTH},
    {SEC_ENGINE, "threat_extension", &tGUIPREFS::threat_extension, 1, KEY_BOTH},
    {SEC_ENGINE, "checks_in_quiescence", &tGUIPREFS::checks_in_quiescence, 1, KEY_BOTH},
    {SEC_ENGINE, "pawn_value", &tGUIPREFS::pawn_value, 100, KEY_BOTH},
    {SEC_ENGINE, "knight_value", &tGUIPREFS::knight_value, 325, KEY_BOTH},
    {SEC_ENGINE, "bishop_value", &tGUIPREFS::bishop_value, 335, KEY_BOTH},
    {SEC_ENGINE, "rook_value", &tGUIPREFS::rook_value, 540, KEY_BOTH},
    {SEC_ENGINE, "queen_value", &tGUIPREFS::queen_value, 1060, KEY_BOTH},
    {SEC_ENGINE, "draw_score", &tGUIPREFS::draw_score, 0, KEY_BOTH},
    {SEC_PREFS, "MainWindowX", &tGUIPREFS::MainWindowX, 0, KEY_BOTH},
    {SEC_PREFS, "MainWindowY", &tGUIPREFS::MainWindowY, 0, KEY_BOTH},
    {SEC_PREFS, "MainWindowWidth", &tGUIPREFS::MainWindowWidth, 640, KEY_BOTH},
    {SEC_PREFS, "MainWindowHeight", &tGUIPREFS::MainWindowHeight, 480, KEY_BOTH},
    {SEC_PREFS, "GameWindowX", &tGUIPREFS::GameWindowX, 361, KEY_BOTH},
    {SEC_PREFS, "GameWindowY", &tGUIPREFS::GameWindowY, 4, KEY_BOTH},
    {SEC_PREFS, "GameWindowWidth", &tGUIPREFS::GameWindowWidth, 200, KEY_BOTH},
    {SEC_PREFS, "GameWindowHeight", &tGUIPREFS::GameWindowHeight, 200, KEY_BOTH},
    {SEC_PREFS, "AnnotateWindowX", &tGUIPREFS::AnnotateWindowX, 361, KEY_BOTH},
    {SEC_PREFS, "AnnotateWindowY", &tGUIPREFS::AnnotateWindowY, 350, KEY_BOTH},
    {SEC_PREFS, "AnnotateWindowWidth", &tGUIPREFS::AnnotateWindowWidth, 200, KEY_BOTH},
    {SEC_PREFS, "AnnotateWindowHeight", &tGUIPREFS::AnnotateWindowHeight, 100, KEY_BOTH},
    {SEC_PREFS, "BookWindowX", &tGUIPREFS::BookWindowX, 100, KEY_BOTH},
    {SEC_PREFS, "BookWindowY", &tGUIPREFS::BookWindowY, 100, KEY_BOTH},
    {SEC_PREFS, "EvalWindowX", &tGUIPREFS::EvalWindowX, 120, KEY_BOTH},
    {SEC_PREFS, "EvalWindowY", &tGUIPREFS::EvalWindowY, 120, KEY_BOTH},
    {SEC_PREFS, "piece_style", &tGUIPREFS::piece_style, 0, KEY_BOTH},
    {SEC_PREFS, "boardrotation", &tGUIPREFS::boardrotation, 0, KEY_BOTH},
    {SEC_PREFS, "sound", &tGUIPREFS::sound, 0, KEY_BOTH},
    {SEC_PREFS, "animate_delay", &tGUIPREFS::animate_delay, 300, KEY_BOTH},
    {SEC_PREFS, "analysis_variations", &tGUIPREFS::analysis_variations, 2, KEY_BOTH},
    {SEC_PREFS, "notation", &tGUIPREFS::notation, 1, KEY_BOTH},
    {SEC_PREFS, "log_search", &tGUIPREFS::log_search, 0, KEY_BOTH},
    {SEC_PREFS, "show_book", &tGUIPREFS::show_book, 0, KEY_BOTH},
    {SEC_PREFS, "show_search", &tGUIPREFS::show_search, 1, KEY_BOTH},
    {SEC_PREFS, "show_eval", &tGUIPREFS::show_eval, 0, KEY_BOTH},
    {SEC_PREFS, "human_rating", &tGUIPREFS::human_rating, 1000, KEY_READ},
};

static const char DEF_SQUARE_STYLE[] = "default";
static const char DEF_DIAGRAM_MAP[] = "--PPNNBBRRQQKKppnnbbrrqqkk$$$$$$$$*";
static const char DEF_HUMAN[] = "Human";
// How many characters of each text key are read.
constexpr int SQUARE_STYLE_READ = 30;
constexpr int DIAGRAM_MAP_READ = 49;
constexpr int HUMAN_READ = 47;
constexpr int PATH_READ = 118;

// A tool window's place is written only when the window has one (read from
// the file, or taken when it was first shown).
static bool UnplacedKey(const IntKey& k) {
  if (k.field == &tGUIPREFS::BookWindowX || k.field == &tGUIPREFS::BookWindowY) return !prefs.book_placed;
  if (k.field == &tGUIPREFS::EvalWindowX || k.field == &tGUIPREFS::EvalWindowY) return !prefs.eval_placed;
  return false;
}

static void CopyText(char* dst, const std::string& src, int max) {
  size_t n = src.size() < static_cast<size_t>(max) ? src.size() : static_cast<size_t>(max);
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

void UI_DefaultSettings(tGUIPREFS* p) {
  *p = tGUIPREFS();
  for (const IntKey& k : INT_KEYS) p->*k.field = k.def;
  CopyText(p->square_style, DEF_SQUARE_STYLE, SQUARE_STYLE_READ);
  CopyText(p->diagram_map, DEF_DIAGRAM_MAP, DIAGRAM_MAP_READ);
  CopyText(p->human, DEF_HUMAN, HUMAN_READ);
  std::strcpy(p->name, "Velmor");
  p->drag = 1;
}

// The time-control kind follows from the moves of the file: 0 the whole
// game, 1 (or less) an average time per move, else moves per period.
static int KindFromMoves(int moves) {
  if (moves == 0) return TCK_GAME;
  if (moves < 2) return TCK_AVERAGE;
  return TCK_TOURNAMENT;
}

bool UI_ReadINI(std::string* why) {
  IniDoc doc;
  // A file that cannot be read reads as an empty one: every default.
  const bool read = IniLoad(ini_file, &doc) || !doc.unreadable;
  *why = doc.error;

  tc.moves = IniGetInt(doc, SEC_TC, "moves", 0);
  tc.seconds = IniGetInt(doc, SEC_TC, "seconds", 600);
  tc.increment = IniGetInt(doc, SEC_TC, "increment", 0);
  tc.operator_time = IniGetInt(doc, SEC_TC, "operator_time", 0);
  tc.kind = KindFromMoves(tc.moves);

  for (const IntKey& k : INT_KEYS)
    if (k.use & KEY_READ) prefs.*k.field = IniGetInt(doc, k.section, k.key, k.def);
  prefs.book_placed = IniHasKey(doc, SEC_PREFS, "BookWindowX") && IniHasKey(doc, SEC_PREFS, "BookWindowY");
  prefs.eval_placed = IniHasKey(doc, SEC_PREFS, "EvalWindowX") && IniHasKey(doc, SEC_PREFS, "EvalWindowY");

  CopyText(prefs.square_style, IniGetString(doc, SEC_PREFS, "square_style", DEF_SQUARE_STYLE),
           SQUARE_STYLE_READ);
  CopyText(prefs.human, IniGetString(doc, SEC_PREFS, "human", DEF_HUMAN), HUMAN_READ);
  CopyText(prefs.diagram_map, IniGetString(doc, SEC_PREFS, "diagram_map", DEF_DIAGRAM_MAP),
           DIAGRAM_MAP_READ);
  pgn_path = IniGetString(doc, SEC_PREFS, "pgn_path", "").substr(0, PATH_READ);
  epd_path = IniGetString(doc, SEC_PREFS, "epd_path", "").substr(0, PATH_READ);
  return read;
}

// The kind of a file that was read, by its lines.
static int KindOfLines(const IniDoc& doc) {
  bool in_section = false, own = false;
  for (const std::string& raw : doc.lines) {
    const size_t b = raw.find_first_not_of(" \t\r");
    if (b == std::string::npos || raw[b] == ';' || raw[b] == '#') continue;
    if (raw[b] == '[') {
      const size_t close = raw.find(']', b);
      std::string name = raw.substr(b + 1, close == std::string::npos ? std::string::npos : close - b - 1);
      const size_t nb = name.find_first_not_of(" \t");
      const size_t ne = name.find_last_not_of(" \t");
      name = nb == std::string::npos ? std::string() : name.substr(nb, ne - nb + 1);
      for (const char* own_section : {SEC_TC, SEC_ENGINE, SEC_PREFS})
        if (strcasecmp(name.c_str(), own_section) == 0) own = true;
      in_section = true;
    } else if (!in_section) {
      return SETTINGS_FOREIGN;
    }
  }
  if (!in_section) return SETTINGS_BLANK;
  return own ? SETTINGS_OWN : SETTINGS_FOREIGN;
}

// Reads a file into doc and gives its kind (UI_SettingsFileKind).
static int LoadSettingsFile(const std::string& path, IniDoc* doc, std::string* why) {
  std::string reason;
  int kind;
  if (IniLoad(path, doc)) {
    kind = KindOfLines(*doc);
    reason = path + " is not a settings file of Velmor";
  } else {
    // Only a regular file is read (a device or a FIFO never is).
    kind = doc->unreadable ? SETTINGS_FOREIGN : SETTINGS_MISSING;
    reason = doc->error;
  }
  if (why) *why = kind == SETTINGS_FOREIGN ? reason : std::string();
  return kind;
}

int UI_SettingsFileKind(const std::string& path, std::string* why) {
  IniDoc doc;
  return LoadSettingsFile(path, &doc, why);
}

int UI_WriteINI(std::string* why) {
  why->clear();
  int x, y, w, h;
  if (gui_view.window_rect(WIN_MAIN, &x, &y, &w, &h)) {
    prefs.MainWindowX = x;
    prefs.MainWindowY = y;
    prefs.MainWindowWidth = w;
    prefs.MainWindowHeight = h;
  }
  // The view answers for a tool window once it has a place on the screen.
  if (gui_view.window_rect(WIN_BOOK, &x, &y, &w, &h)) {
    prefs.BookWindowX = x;
    prefs.BookWindowY = y;
    prefs.book_placed = 1;
  }
  if (gui_view.window_rect(WIN_EVAL, &x, &y, &w, &h)) {
    prefs.EvalWindowX = x;
    prefs.EvalWindowY = y;
    prefs.eval_placed = 1;
  }

  // Another program's file (or one that cannot be read, whose lines would
  // be lost) is left as it is.
  IniDoc doc;
  if (LoadSettingsFile(ini_file, &doc, why) == SETTINGS_FOREIGN) return INI_LEFT_ALONE;
  IniSetInt(&doc, SEC_TC, "moves", tc.moves);
  IniSetInt(&doc, SEC_TC, "seconds", tc.seconds);
  IniSetInt(&doc, SEC_TC, "increment", tc.increment);
  IniSetInt(&doc, SEC_TC, "operator_time", tc.operator_time);
  for (const IntKey& k : INT_KEYS)
    if ((k.use & KEY_WRITE) && !UnplacedKey(k)) IniSetInt(&doc, k.section, k.key, prefs.*k.field);
  IniSetString(&doc, SEC_PREFS, "diagram_map", prefs.diagram_map);
  IniSetString(&doc, SEC_PREFS, "pgn_path", pgn_path);
  IniSetString(&doc, SEC_PREFS, "epd_path", epd_path);
  return IniSave(doc, ini_file, why) ? INI_WRITTEN : INI_WRITE_FAILED;
}

// A place and size on one axis: the size at least 1 and at most room, the
// place at least lo and such that the far edge stays within lo + room.
static void FitAxis(int* place, int* size, int lo, int room) {
  if (room < 1) room = 1;
  if (*size > room) *size = room;
  if (*size < 1) *size = 1;
  if (*place > lo + room - *size) *place = lo + room - *size;
  if (*place < lo) *place = lo;
}

// The corner of a window of a fixed size.
static void FitCorner(int* place, int size, int lo, int room) {
  if (*place > lo + room - size) *place = lo + room - size;
  if (*place < lo) *place = lo;
}

// A pane fitted shorter than this is moved instead.
constexpr int PANE_FIT_MIN = 80;

// A pane on one axis. The main window moves a pane placed before lo to lo
// itself: such a place is kept (not below 0). A pane that reaches beyond
// the room is made shorter where it stands, or, when that would leave less
// than PANE_FIT_MIN, moved back whole.
static void FitPane(int* place, int* size, int lo, int room) {
  if (room < 1) room = 1;
  if (*place < 0) *place = 0;
  if (*size > room) *size = room;
  if (*size < 1) *size = 1;
  const int at = *place < lo ? lo : *place;
  if (at + *size <= lo + room) return;
  const int shorter = lo + room - at;
  if (shorter >= PANE_FIT_MIN) *size = shorter;
  else *place = lo + room - *size;
}

void UI_FitWindowsToScreen(const GuiRect& s, const GuiRect& panes) {
  tGUIPREFS& p = prefs;
  FitAxis(&p.MainWindowX, &p.MainWindowWidth, s.x, s.w);
  FitAxis(&p.MainWindowY, &p.MainWindowHeight, s.y, s.h);
  FitCorner(&p.BookWindowX, BookWndWidth, s.x, s.w);
  FitCorner(&p.BookWindowY, BookWndHeight, s.y, s.h);
  FitCorner(&p.EvalWindowX, EvalWndWidth, s.x, s.w);
  FitCorner(&p.EvalWindowY, EvalWndHeight, s.y, s.h);
  FitPane(&p.GameWindowX, &p.GameWindowWidth, panes.x, panes.w);
  FitPane(&p.GameWindowY, &p.GameWindowHeight, panes.y, panes.h);
  FitPane(&p.AnnotateWindowX, &p.AnnotateWindowWidth, panes.x, panes.w);
  FitPane(&p.AnnotateWindowY, &p.AnnotateWindowHeight, panes.y, panes.h);
}

// The word of each book style (the style values are bits).
static const char* BookStyleWord(int style) {
  switch (style) {
    case 0: return "standard";
    case 1: return "classical";
    case 2: return "modern";
    case 4: return "gambit";
    case 8: return "unorthodox";
    default: return "";
  }
}

// The engine settings as "set_options" lines, in the order they are sent:
// the option and the setting it sends (book_style is sent as its word,
// learn as 0 or 1, diagram_map as its text).
namespace {
struct ParamLine {
  const char* option;
  int tGUIPREFS::*field;  // null for diagram_map
};
}  // namespace
static const ParamLine PARAM_LINES[] = {
    {"ttable_size", &tGUIPREFS::ttable_size},
    {"book_variety", &tGUIPREFS::book_variety},
    {"book_style", &tGUIPREFS::book_style},
    {"hash", &tGUIPREFS::transposition_table},
    {"learn", &tGUIPREFS::learn_table},
    {"ponder", &tGUIPREFS::ponder},
    {"notation", &tGUIPREFS::notation},
    {"diagram_map", nullptr},
    {"attention", &tGUIPREFS::attention},
    {"selectivity", &tGUIPREFS::selectivity},
    {"capture_search_depth", &tGUIPREFS::capture_search_depth},
    {"check_extension", &tGUIPREFS::check_extension},
    {"capture_extension", &tGUIPREFS::capture_extension},
    {"threat_extension", &tGUIPREFS::threat_extension},
    {"checks_in_quiescence", &tGUIPREFS::checks_in_quiescence},
    {"pawn_value", &tGUIPREFS::pawn_value},
    {"knight_value", &tGUIPREFS::knight_value},
    {"bishop_value", &tGUIPREFS::bishop_value},
    {"rook_value", &tGUIPREFS::rook_value},
    {"queen_value", &tGUIPREFS::queen_value},
    {"draw_score", &tGUIPREFS::draw_score},
    {"persistent_ttable", &tGUIPREFS::persistent_ttable},
};

static std::string ParamText(const ParamLine& l, const tGUIPREFS& p) {
  std::string line = std::string("set_options ") + l.option + " ";
  if (!l.field) return line + p.diagram_map;
  const int v = p.*l.field;
  if (l.field == &tGUIPREFS::book_style) return line + BookStyleWord(v);
  if (l.field == &tGUIPREFS::learn_table) return line + (v != 0 ? "1" : "0");
  return line + std::to_string(v);
}

// The value a setting falls back to when the shell refuses it: the one the
// engine held before, else the setting's default.
static int HeldValue(int tGUIPREFS::*field, const tGUIPREFS* held) {
  if (held) return held->*field;
  for (const IntKey& k : INT_KEYS)
    if (k.field == field) return k.def;
  return prefs.*field;
}

void UI_ApplyParams(bool for_player, const tGUIPREFS* held) {
  for (const ParamLine& l : PARAM_LINES) {
    const std::string line = ParamText(l, prefs);
    const bool taken = for_player ? UI_SendForPlayer(line) : UI_Send(line);
    if (taken || !l.field) continue;
    // The engine kept the value it had: so does the setting, and the
    // engine gets that value again in case the refusal left it otherwise.
    const int before = HeldValue(l.field, held);
    if (prefs.*l.field == before) continue;
    prefs.*l.field = before;
    UI_Send(ParamText(l, prefs));
  }
}
