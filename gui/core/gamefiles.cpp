#include "gui/core/gamefiles.h"

#include <cctype>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "engine/chesslib.h"
#include "gui/core/client.h"
#include "gui/core/guistate.h"
#include "gui/core/notify.h"
#include "gui/core/poscheck.h"
#include "gui/core/refresh.h"
#include "gui/core/seams.h"
#include "gui/core/textfile.h"
#include "gui/core/view.h"
#include "shell/shell.h"

static const char TITLE[] = "Velmor";

static std::string Fit(const std::string& text, size_t max) { return UI_FitText(text, max); }

// A file that cannot be read; reason says why when the file is there.
static void CantOpen(const std::string& file, const std::string& reason) {
  std::string text = "Can't open " + file + "!";
  if (!reason.empty()) {
    std::string why = reason;
    why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
    text += "\n" + why + ".";
  }
  gui_view.message_box(text.c_str(), "", BOX_EXCLAMATION);
}

// Lines too long to be text were passed over while the file was read.
static void LongLinesSkipped(const std::string& file, int count) {
  if (count <= 0) return;
  std::string text = file + ": " + std::to_string(count) + (count == 1 ? " line" : " lines") + " longer than " +
                     std::to_string(CL_LINE_MAX) + " characters skipped.";
  gui_view.message_box(text.c_str(), TITLE, BOX_EXCLAMATION);
}

// ---- PGN scanner ----
//
// The games are numbered by the game library's own rule (CL_PgnLines):
// where a game begins, which lines are tags, comments and move text. A
// game's tags are those the library reads when it loads that game: the tag
// lines before its first move (tag lines after the moves end its reading).
// The library knows a move when it has made one; the list, which makes no
// moves, takes any move text for one.

namespace {

struct ScanGame {
  PgnGameTags tags;
  bool moves = false;   // a move text has been read
  bool closed = false;  // a tag line after the moves ended the reading
};

struct PgnScan {
  CL_PgnLines lines;
  std::vector<ScanGame> games;

  // The game the library reads the current line into (the lines before the
  // first "[Event " belong to game 1), from 0.
  int Entry() const { return lines.game > 1 ? lines.game - 1 : 0; }
  int Count() const { return lines.game; }
  ScanGame& Current() {
    if (games.size() <= static_cast<size_t>(Entry())) games.resize(Entry() + 1);
    return games[Entry()];
  }
  // Takes one line; returns the entry it belongs to.
  int Feed(const std::string& raw);
};

void ReadTag(const std::string& line, PgnGameTags* tags) {
  std::string name, value;
  if (!CL_TagOf(line, &name, &value)) return;
  if (name == "Title") {
    tags->title = value;
    tags->has_title = !value.empty();
  } else if (name == "Event") {
    tags->event = value;
  } else if (name == "White") {
    tags->white = value;
  } else if (name == "Black") {
    tags->black = value;
  } else if (name == "Date") {
    tags->date = value;
  }
}

int PgnScan::Feed(const std::string& raw) {
  std::string line = raw;
  const int kind = lines.Take(line);
  if (kind == CL_PGN_TAG) {
    ScanGame& g = Current();
    if (g.closed) return Entry();
    if (g.moves) g.closed = true;
    else ReadTag(line, &g.tags);
  } else if (kind == CL_PGN_MOVES && lines.move_text) {
    ScanGame& g = Current();
    if (!g.closed) g.moves = true;
  }
  return Entry();
}

}  // namespace

bool PgnScanGames(const std::string& path, std::vector<PgnGameTags>* games, std::string* reason,
                  int* long_lines) {
  PgnScan scan;
  bool ok = UI_ReadLines(path, [&scan](const std::string& line) {
    scan.Feed(line);
    return true;
  }, reason, long_lines);
  games->clear();
  if (!ok) return false;
  for (int k = 0; k < scan.Count(); k++) games->push_back(scan.games[static_cast<size_t>(k)].tags);
  return true;
}

std::string PgnListEntry(const PgnGameTags& t) {
  if (t.has_title) return t.title;
  const std::string event = t.event.empty() ? "?" : t.event;
  return t.white + "-" + t.black + ",  " + event + ", " + t.date;
}

int PgnSearchGames(const std::string& path, int after, const std::string& text) {
  PgnScan scan;
  int found = -1;
  UI_ReadLines(path, [&](const std::string& line) {
    int entry = scan.Feed(line);
    if (found < 0 && entry > after && line.find(text) != std::string::npos) found = entry;
    // The lines before the first game's "[Event " count only once it comes.
    return !(found >= 0 && found < scan.Count());
  });
  return found < scan.Count() ? found : -1;
}

// ---- EPD records ----

bool EpdSplitRecord(const std::string& raw, EpdRecord* r) {
  std::string line = raw;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  if (!line.empty() && line[0] == ';') return false;
  r->position.clear();
  size_t p = 0;
  for (int field = 0; field < 4; field++) {
    p = line.find_first_not_of(" \t", p);
    if (p == std::string::npos) return false;
    size_t e = line.find_first_of(" \t", p);
    if (e == std::string::npos) return false;  // no operations behind it
    if (field) r->position += ' ';
    r->position += line.substr(p, e - p);
    p = e;
  }
  p = line.find_first_not_of(" \t", p);
  if (p == std::string::npos) return false;
  r->operations = line.substr(p);
  return true;
}

bool EpdReadRecords(const std::string& path, std::vector<EpdRecord>* records, std::string* reason,
                    int* long_lines) {
  records->clear();
  return UI_ReadLines(path, [records](const std::string& line) {
    EpdRecord r;
    if (EpdSplitRecord(line, &r)) records->push_back(r);
    return true;
  }, reason, long_lines);
}

void UI_LoadPosition(const std::string& search) {
  std::vector<EpdRecord> records;
  if (!EpdReadRecords(epdfile, &records)) return;
  for (size_t i = 0; epd_cnt < 0 && i < records.size(); i++)
    if (records[i].operations.find(search) != std::string::npos) epd_cnt = static_cast<int>(i);
  if (epd_cnt < 0 || static_cast<size_t>(epd_cnt) >= records.size()) return;
  const EpdRecord& r = records[static_cast<size_t>(epd_cnt)];
  // A record that is no playable position is refused: the game on the board
  // stays as it is, and so does its comment.
  std::string reason;
  if (!UI_CheckFen(r.position, &reason)) {
    const std::string text = "This record holds no position that can be set up:\n" + reason;
    gui_view.message_box(text.c_str(), TITLE, BOX_EXCLAMATION);
    return;
  }

  if (!UI_SendForHumanPlayers("set_position " + r.position)) return;
  // The operations become the comment: they replace what the pane shows
  // (the comment the shell kept or made for the new position).
  gui_view.annotation_set(r.operations.c_str());
  UI_AnnotationEdited();
  UI_StoreComment();
  // A new position is a new game for the shell: its tags follow it.
  UI_Set_PGN_Header(1);
  UI_GameReplaced();
}

// ---- Load Game ----

void UI_LoadGameDialog() {
  std::vector<PgnGameTags> games;
  std::string reason;
  int long_lines = 0;
  if (!PgnScanGames(pgnfile, &games, &reason, &long_lines)) {
    CantOpen(pgnfile, reason);
    return;
  }
  LongLinesSkipped(pgnfile, long_lines);
  LoadGameDlg d;
  d.id = DLG_LOAD_GAME;
  for (const PgnGameTags& g : games) d.entries.push_back(PgnListEntry(g));
  pgn_max = static_cast<int>(d.entries.size());
  d.selected = d.entries.empty() ? -1 : 0;
  // Nothing to choose from: the game is loaded at once.
  if (d.entries.empty()) {
    LoadGameAct(&d, IDOK);
    return;
  }
  UI_RunDialog(&d);
}

void LoadGameAct(LoadGameDlg* d, int control) {
  if (control == IDC_SEARCH) {
    int found = PgnSearchGames(pgnfile, d->selected, Fit(d->search, SEARCH_TEXT_MAX));
    if (found >= 0) d->selected = found;
  } else if (control == IDOK) {
    int i = d->selected;
    if (i < -1 || i >= static_cast<int>(d->entries.size())) i = -1;
    d->entries.clear();
    computer = HUMAN_PLAYS_BOTH;
    loading_game = 1;
    pgn_cnt = i + 1;
    const bool loaded = UI_SendForPlayer("load_game " + UI_Quoted(pgnfile) + " " + std::to_string(pgn_cnt));
    if (loaded) UI_Send("set_ply 0");
    UI_CloseDialog(d, 1);
    loading_game = 0;
    if (!loaded) return;
    UI_GameReplaced();
    // The positions of the loading started no search: the rule runs once
    // for the position the game now stands at.
    UI_StartSearchIfDue();
  } else if (control == IDCANCEL) {
    d->entries.clear();
    UI_CloseDialog(d, 0);
  }
}

// ---- Save Game ----

const int TAG_EVENT_MAX = CL_TAG_EVENT_CHARS;
const int TAG_SITE_MAX = CL_TAG_SITE_CHARS;
const int TAG_DATE_MAX = CL_TAG_DATE_CHARS;
const int TAG_ROUND_MAX = CL_TAG_ROUND_CHARS;
const int TAG_PLAYER_MAX = CL_TAG_PLAYER_CHARS;
const int TAG_RESULT_MAX = CL_TAG_RESULT_CHARS;

// Length of the tag list of "set_pgnheader" without its seven values.
constexpr size_t TAG_LIST_OVERHEAD = 68;

const char* const PGN_RESULTS[4] = {"1-0", "0-1", "1/2-1/2", "*"};

void UI_SaveGameDialog() {
  SaveGameDlg d;
  d.id = DLG_SAVE_GAME;
  d.result_choices.assign(std::begin(PGN_RESULTS), std::end(PGN_RESULTS));
  const tGUIPGNHEADER& h = ui_pgn_header;
  d.event = Fit(h.Event, TAG_EVENT_MAX);
  d.site = Fit(h.Site, TAG_SITE_MAX);
  d.date = Fit(h.Date, TAG_DATE_MAX);
  d.round = Fit(h.Round, TAG_ROUND_MAX);
  d.white = Fit(h.White, TAG_PLAYER_MAX);
  d.black = Fit(h.Black, TAG_PLAYER_MAX);
  d.result_tag = Fit(h.Result, TAG_RESULT_MAX);
  UI_RunDialog(&d);
}

static void SaveGameOK(SaveGameDlg* d) {
  d->event = Fit(d->event, TAG_EVENT_MAX);
  d->site = Fit(d->site, TAG_SITE_MAX);
  d->date = Fit(d->date, TAG_DATE_MAX);
  d->round = Fit(d->round, TAG_ROUND_MAX);
  d->white = Fit(d->white, TAG_PLAYER_MAX);
  d->black = Fit(d->black, TAG_PLAYER_MAX);
  d->result_tag = Fit(d->result_tag, TAG_RESULT_MAX);
  if (d->white.empty() || d->black.empty()) {
    gui_view.message_box("Must specify White and Black players", "", BOX_EXCLAMATION);
    return;
  }
  const std::string* fields[] = {&d->event, &d->site,  &d->date,  &d->round,
                                 &d->white, &d->black, &d->result_tag};
  size_t total = TAG_LIST_OVERHEAD;
  for (const std::string* f : fields) {
    // The shell's tag list ends a value at a double quote or a semicolon.
    if (f->find_first_of(TAG_UNFIT_CHARS) != std::string::npos) {
      gui_view.message_box("A tag may not hold a double quote or a semicolon.", TITLE,
                           BOX_EXCLAMATION);
      return;
    }
    total += f->size();
  }
  if (total > static_cast<size_t>(TAG_LIST_MAX)) {
    std::string text = "The tags are too long: together they may hold at most " +
                       std::to_string(TAG_LIST_MAX - TAG_LIST_OVERHEAD) + " characters.";
    gui_view.message_box(text.c_str(), TITLE, BOX_EXCLAMATION);
    return;
  }
  const std::string save = "save_game " + UI_Quoted(pgnfile);
  if (save.size() > static_cast<size_t>(SHELL_LINE_MAX)) {
    gui_view.message_box("The file name is too long.", TITLE, BOX_EXCLAMATION);
    return;
  }
  tGUIPGNHEADER& h = ui_pgn_header;
  h.Event = d->event;
  h.Site = d->site;
  h.Date = d->date;
  h.Round = d->round;
  h.White = d->white;
  h.Black = d->black;
  h.Result = d->result_tag;
  UI_Set_PGN_Header(0);
  UI_SendForPlayer(save);
  UI_CloseDialog(d, 1);
}

void SaveGameAct(SaveGameDlg* d, int control) {
  if (control == IDOK) SaveGameOK(d);
  else if (control == IDCANCEL) UI_CloseDialog(d, 0);
}

// ---- Load Position ----

void UI_LoadPositionDialog() {
  epd_max = 0;
  std::vector<EpdRecord> records;
  std::string reason;
  int long_lines = 0;
  if (!EpdReadRecords(epdfile, &records, &reason, &long_lines)) {
    CantOpen(epdfile, reason);
    return;
  }
  LongLinesSkipped(epdfile, long_lines);
  LoadPositionDlg d;
  d.id = DLG_LOAD_POSITION;
  for (const EpdRecord& r : records) d.entries.push_back(r.operations);
  epd_max = static_cast<int>(d.entries.size());
  UI_RunDialog(&d);
}

void LoadPositionAct(LoadPositionDlg* d, int control) {
  if (control == IDOK) {
    std::string search = Fit(d->search, POSITION_SEARCH_MAX);
    epd_cnt = d->selected >= 0 && d->selected < static_cast<int>(d->entries.size()) ? d->selected
                                                                                     : -1;
    d->entries.clear();
    UI_LoadPosition(search);
    UI_CloseDialog(d, 1);
  } else if (control == IDCANCEL) {
    d->entries.clear();
    UI_CloseDialog(d, 0);
  }
}

// ---- Save Position ----

void UI_SavePositionDialog() {
  SavePositionDlg d;
  d.id = DLG_SAVE_POSITION;
  UI_RunDialog(&d);
}

void SavePositionAct(SavePositionDlg* d, int control) {
  if (control == IDCANCEL) {
    UI_CloseDialog(d, 0);
    return;
  }
  if (control != IDOK) return;
  std::string id = Fit(d->epd_id, SAVE_POSITION_FIELD_MAX);
  std::string bm = Fit(d->best_move, SAVE_POSITION_FIELD_MAX);
  // The ID is a quoted value, which a double quote would end early and a
  // semicolon would cut into another operation.
  if (id.find_first_of(TAG_UNFIT_CHARS) != std::string::npos) {
    gui_view.message_box("An ID may not hold a double quote or a semicolon.", TITLE, BOX_EXCLAMATION);
    return;
  }
  UI_Send("get_position");
  // The best moves (an EPD record may give several) are moves of the
  // position saved; an empty field writes no best move.
  std::string bad;
  if (bm.find_first_not_of(' ') != std::string::npos && !UI_CheckMovesOfPosition(epdstr, bm, &bad)) {
    const std::string text = "The best move must be a legal move of the position: " + bad + " is not.";
    gui_view.message_box(text.c_str(), TITLE, BOX_EXCLAMATION);
    return;
  }
  // A name that is no regular file is not opened; a line that cannot be
  // written whole is taken out again.
  std::string line = epdstr + " id \"" + id + "\";";
  if (bm.find_first_not_of(' ') != std::string::npos) line += " bm " + bm + ";";
  const std::string why = UI_AppendLine(epdfile, line + "\n");
  if (!why.empty()) {
    // The dialog stays open: the player may choose Cancel, or try again.
    const std::string text = "The position was not saved in " + epdfile + ": " + why;
    gui_view.message_box(text.c_str(), TITLE, BOX_EXCLAMATION);
    return;
  }
  UI_CloseDialog(d, 1);
}
