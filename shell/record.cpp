// Commands of the game record: the moves as a history, comments, PGN tags,
// variations and the diagram file.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "platform/files.h"
#include "shell/shellint.h"

namespace shell {

// "get_history" adds no move once its line has grown past this.
constexpr size_t HISTORY_LINE_LIMIT = 2400;
// "get_comment" sends at most this much of a comment.
constexpr size_t COMMENT_REPLY_MAX = 2047;
// The variation text "end_variation" adds to a comment, at most.
constexpr size_t VARIATION_TEXT_MAX = 8191;

// Stems of the work files in the current folder (plat::CreateTempFile).
constexpr char DIAGRAM_STEM[] = "diagram";
constexpr char VARIATION_STEM[] = "variation";

// The file of the last "get_diagram" (kept for the client to read until the
// next one or the end of the run) and the game saved by "start_variation"
// (kept until "end_variation"); empty when there is none.
static std::string diagram_file;
static std::string variation_file;

static void RemoveFile(std::string& name) {
  if (name.empty()) return;
  unlink(name.c_str());
  name.clear();
}

void RemoveWorkFiles() {
  RemoveFile(diagram_file);
  RemoveFile(variation_file);
}

// ---- History ----

static void CmdSetHistory(const CommandLine& c) {
  RunOwnCommand("abort_search");
  TakeMoveWords(TextAfterWord(c), [](unsigned move) {
    // A move other than the stored one starts a new line of play: the stored
    // moves after it belong to the old one.
    const int ply = Game->ply;
    if (ply < MAX_GAME_PLY && Game->moves[ply] && Game->moves[ply] != move) CL_ClearBeyond();
    if (CL_PerformMove(move) != 0) return false;
    CL_GenerateMoveList(Game->side);
    return true;
  });
  ShellNewPosition(0);
}

static void CmdGetHistory(const CommandLine&) {
  std::string line = "history ";
  bool cut = false;
  for (int i = 0; i < MAX_GAME_PLY && Game->moves[i]; i++) {
    if (line.size() > HISTORY_LINE_LIMIT) {
      cut = true;
      break;
    }
    CL_CreateMoveStrings(Game->moves[i], Game->move_info[i]);
    line += mvstr0;
    line += ' ';
  }
  ReplyText(line.c_str());
  if (cut) Reply("message history size exceeded");
}

// ---- Comments ----

static void CmdSetComment(const CommandLine& c) { CL_SetComment(Game->ply, TextAfterWord(c)); }

static void CmdGetComment(const CommandLine&) {
  const char* comment = Game->comments[Game->ply];
  Reply("comment %.*s", static_cast<int>(COMMENT_REPLY_MAX), comment ? comment : "");
}

// ---- PGN tags ----

template <size_t N>
static void SetTag(char (&field)[N], const char* text, const char* opcode) {
  char value[CL_EPD_VALUE_SIZE];
  CL_ParseOperation(text, opcode, value);
  // Cut to the field's width.
  const size_t n = std::min(std::strlen(value), N - 1);
  std::memcpy(field, value, n);
  field[n] = '\0';
}

static void CmdSetPgnHeader(const CommandLine& c) {
  const char* text = TextAfterWord(c);
  // The game library reads the operations of at most this much text.
  if (std::strlen(text) >= static_cast<size_t>(CL_EPD_VALUE_SIZE)) {
    ReplyError("set_pgnheader: text longer than %d characters refused", CL_EPD_VALUE_SIZE - 1);
    return;
  }
  tPGNHEADER& h = pgn_header;
  SetTag(h.Title, text, "Title ");
  SetTag(h.Event, text, "Event ");
  SetTag(h.Site, text, "Site ");
  SetTag(h.Date, text, "Date ");
  SetTag(h.Round, text, "Round ");
  SetTag(h.White, text, "White ");
  SetTag(h.Black, text, "Black ");
  SetTag(h.Result, text, "Result ");
}

static void CmdGetPgnHeader(const CommandLine&) {
  const tPGNHEADER& h = pgn_header;
  Reply("pgnheader Title \"%s\"; Event \"%s\"; Site \"%s\"; Date \"%s\"; Round \"%s\"; White \"%s\"; Black "
        "\"%s\"; Result \"%s\";",
        h.Title, h.Event, h.Site, h.Date, h.Round, h.White, h.Black, h.Result);
}

// ---- Variations ----

// Saves the whole game into a new work file; its name, or "" after telling
// the client why it could not be saved.
static std::string SaveGameAside() {
  std::string name, error;
  const int fd = plat::CreateTempFile(VARIATION_STEM, name, error);
  if (fd < 0) {
    ReplyError("start_variation: game not saved: %s", error.c_str());
    return "";
  }
  close(fd);
  // The game is saved as a game even when its Event tag asks the writer for
  // the position only.
  const tPGNHEADER header = pgn_header;
  if (pgn_header.Event[0] == '*') pgn_header.Event[0] = '?';
  const bool saved = CL_SavePGN(name.c_str(), 0);
  pgn_header = header;
  if (!saved) {
    unlink(name.c_str());
    ReplyError("start_variation: game not saved: cannot write %s", name.c_str());
    return "";
  }
  return name;
}

// The game is saved before anything else: when it cannot be, the command
// is refused and a variation started before stays started.
static void CmdStartVariation(const CommandLine&) {
  const std::string saved = SaveGameAside();
  if (saved.empty()) return;
  RemoveFile(variation_file);
  variation_file = saved;
  vply = Game->ply;
}

// The moves of the variation, which the accept step of "end_variation"
// takes before the saved game replaces them.
static std::string variation_moves;

// 2, 3. The moves of the variation, then the game as it was, with its tags
// (the PGN file holds only seven). A saved game that cannot be read refuses
// the command with nothing changed: the variation stays on the board, and
// started.
static bool AcceptEndVariation(CommandLine&) {
  if (variation_file.empty()) {
    ReplyError("end_variation: no variation started");
    return false;
  }
  std::string text;
  for (int i = vply; i >= 0 && i < MAX_GAME_PLY && Game->moves[i]; i++) {
    CL_CreateMoveStrings(Game->moves[i], Game->move_info[i]);
    if (text.size() + std::strlen(mvstr0) + 1 > VARIATION_TEXT_MAX) break;
    text += mvstr0;
    text += ' ';
  }
  const tPGNHEADER header = pgn_header;
  std::string why;
  const int loaded = LoadGameKeeping(variation_file.c_str(), 1, why);
  pgn_header = header;
  if (loaded <= 0) {
    ReplyError("end_variation: the saved game could not be read: %s", why.c_str());
    return false;
  }
  variation_moves = text;
  return true;
}

static void CmdEndVariation(const CommandLine&) {
  // 1. The running search ends: it belonged to the variation.
  RunOwnCommand("abort_search");
  RemoveFile(variation_file);
  CL_JumpToPly(vply);
  // 4. The comment after the game's own move at the variation's start; a
  // variation that replaced no move (it went on from the game's end) goes
  // into the comment after the last move, which the writer keeps.
  const int ply = Game->ply;
  const int after = ply < MAX_GAME_PLY && Game->moves[ply] ? ply + 1 : ply;
  if (after < MAX_GAME_PLY && !variation_moves.empty()) {
    const char* old = Game->comments[after];
    const std::string comment = old ? std::string(old) + " " + variation_moves : variation_moves;
    CL_SetComment(after, comment.c_str());
  }
  // 5. The game's position at the variation's start is announced, with the
  // game-end words where it is over.
  ShellNewPosition(1);
}

// ---- Diagram ----

static void CmdGetDiagram(const CommandLine&) {
  RemoveFile(diagram_file);
  std::string name, error;
  const int fd = plat::CreateTempFile(DIAGRAM_STEM, name, error);
  if (fd < 0) return;
  FILE* f = fdopen(fd, "w");
  if (!f) {
    close(fd);
    unlink(name.c_str());
    return;
  }
  CL_WriteDGM(f);
  const bool written = !std::ferror(f);
  if (std::fclose(f) != 0 || !written) {
    unlink(name.c_str());
    return;
  }
  diagram_file = name;
  Reply("diagram %s", name.c_str());
}

const CommandDef record_commands[] = {
    {COMMAND_SET_HISTORY, 0, CmdSetHistory},
    {COMMAND_GET_HISTORY, 0, CmdGetHistory},
    {COMMAND_SET_COMMENT, 0, CmdSetComment},
    {COMMAND_GET_COMMENT, 0, CmdGetComment},
    {COMMAND_SET_PGNHEADER, 0, CmdSetPgnHeader},
    {COMMAND_GET_PGNHEADER, 0, CmdGetPgnHeader},
    {COMMAND_START_VARIATION, 0, CmdStartVariation},
    {COMMAND_END_VARIATION, 0, CmdEndVariation, AcceptEndVariation},
    {COMMAND_GET_DIAGRAM, 0, CmdGetDiagram},
    {COMMAND_OTHER, 0, nullptr},
};

}  // namespace shell
