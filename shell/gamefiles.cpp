// Commands of game files and books: loading, saving and replacing PGN
// games, opening and building the book, and the engine's two diagnostics.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/book.h"
#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "platform/files.h"
#include "shell/shellint.h"

namespace shell {

bool FileArgument(const CommandLine& c, int i, char* out, size_t size) {
  std::string name;
  for (const char* s = c.arg[i]; *s; s++)
    if (*s != '"') name.push_back(*s);
  if (name.size() >= size) {
    ReplyError("%s: file name longer than %zu characters refused", c.word, size - 1);
    return false;
  }
  std::memcpy(out, name.c_str(), name.size() + 1);
  return true;
}

// A game number argument, from lo on; false, and the client told the
// range, for any other word.
static bool GameNumber(const CommandLine& c, int i, int lo, int* n) {
  long long v;
  if (!IntegerArgument(c, i, "game number", lo, INT_MAX, &v)) return false;
  *n = static_cast<int>(v);
  return true;
}

// ---- Loading a game ----

int LoadGameKeeping(const char* file, int n, std::string& why) {
  // The record's own comments stay for CL_LoadPGN, which releases those of
  // the game it replaces; the copies come back when the load fails.
  CL_GameSnapshot before(CL_GameSnapshot::CL_COPY_COMMENTS);
  if (!before.kept()) {
    why = "not enough memory to keep the game";
    return 0;
  }
  // The game library opens the file once and says why it cannot, in the
  // words of the platform's text-file opener.
  why.clear();
  const int loaded = CL_LoadPGN(file, n, &why);
  if (loaded == CL_LOAD_NO_FILE) {
    if (why.empty()) why = std::string("cannot open ") + file;
    return 0;  // the record is as it was
  }
  if (loaded != CL_LOAD_NO_GAME) return loaded;
  why = "no game " + std::to_string(n) + " in " + file;
  before.Restore();
  return 0;
}

// The file and game number of "load_game"; false (and the client told)
// when they do not fit. Game 0 is the text before the file's first tags.
static bool LoadArguments(const CommandLine& c, char (&file)[TEXT_CHARS], int* n) {
  *n = 1;
  return FileArgument(c, 0, file, sizeof file) && (c.argc < 2 || GameNumber(c, 1, 0, n));
}

// A game that does not load is refused, and the game stays as it was; the
// running search and jobs go on. The game that loads is in the record; the
// run step is told CL_LoadPGN's result and the ply the game reached.
static bool AcceptLoadGame(CommandLine& c) {
  char file[TEXT_CHARS];
  int n;
  if (!LoadArguments(c, file, &n)) return false;
  std::string why;
  const int loaded = LoadGameKeeping(file, n, why);
  if (!loaded) {
    ReplyError("load_game: %s: game kept", why.c_str());
    return false;
  }
  c.taken[0] = loaded;
  c.taken[1] = Game->ply;
  return true;
}

static void CmdLoadGame(const CommandLine& c) {
  char file[TEXT_CHARS];
  int n;
  if (!LoadArguments(c, file, &n)) return;
  // The record holds the new game: the search of the old one is dropped.
  RunOwnCommand("abort_search");
  const unsigned gen = position_gen;
  ShellNewPosition(0);
  if (c.taken[0] == CL_LOAD_BAD_MOVE && position_gen == gen + 1)
    Reply("message load_game: game %d of %s stops at a move that is not legal: %d half-moves loaded", n, file,
          c.taken[1]);
}

static void CmdSaveGame(const CommandLine& c) {
  char file[TEXT_CHARS];
  if (!FileArgument(c, 0, file, sizeof file)) return;
  std::string why;
  if (CL_SavePGN(file, 0, why)) return;
  if (!why.empty())
    ReplyError("save_game: game not saved in %s: %s", file, why.c_str());
  else
    ReplyError("save_game: game not saved in %s", file);
}

// Writes into tmp the games of file before game n, the game record, then the
// games after n. False, with the reason in error, when a step failed.
static bool WriteReplacement(const char* file, int n, const char* tmp, std::string& error) {
  const int head = CL_CopyPGN(file, tmp, 1, static_cast<unsigned>(n - 1));
  // A file that is not there holds no games; one that cannot be read is
  // never replaced, or its games would be lost.
  struct stat st;
  const bool missing = head == 0 && stat(file, &st) != 0;
  if (head == 0 && !missing) {
    error = std::string("cannot read ") + file;
    return false;
  }
  if (head < 0) {
    error = std::string("cannot copy the games of ") + file + " to " + tmp;
    return false;
  }
  if (!CL_SavePGN(tmp, 0)) {
    error = std::string("cannot write the game to ") + tmp;
    return false;
  }
  if (!missing && CL_CopyPGN(file, tmp, static_cast<unsigned>(n) + 1, UINT_MAX) != 1) {
    error = std::string("cannot copy the games of ") + file + " to " + tmp;
    return false;
  }
  return true;
}

// The game record takes the place of game n of the file (n beyond the last
// game: it is appended). The new file is written beside the old one and
// renamed over it only when every write succeeded; otherwise the file stays
// as it was and the client is told.
static void CmdReplaceGame(const CommandLine& c) {
  char file[TEXT_CHARS];
  int n;
  if (!FileArgument(c, 0, file, sizeof file) || !GameNumber(c, 1, 1, &n)) return;
  std::string tmp, error;
  // A folder, a FIFO or a device of that name is neither read nor replaced.
  const int fd = plat::WritableName(file, error) ? plat::CreateTempFile(file, tmp, error) : -1;
  if (fd < 0) {
    ReplyError("replace_game: %s not changed: %s", file, error.c_str());
    return;
  }
  close(fd);
  if (!WriteReplacement(file, n, tmp.c_str(), error)) {
    unlink(tmp.c_str());
    ReplyError("replace_game: %s not changed: %s", file, error.c_str());
    return;
  }
  if (!plat::CommitTempFile(tmp, file, error)) ReplyError("replace_game: %s not changed: %s", file, error.c_str());
}

// Opens the book named in the block; the client is told when the file is
// there but cannot be used.
static void OpenBook(const char* command) {
  BookProc(BOOK_OPEN);
  if (const char* why = BookStatusReason(book_status))
    ReplyError("%s: book file %s not used: %s", command, PB->book_file, why);
}

static void CmdLoadBook(const CommandLine& c) {
  char file[sizeof PB->book_file];
  if (!FileArgument(c, 0, file, sizeof file)) return;
  std::memcpy(PB->book_file, file, sizeof file);
  OpenBook(c.word);
}

// Builds "book.vbk" from "book.pgn" (the argument names no file). The game
// record serves the build as its work area and is brought back afterwards;
// the book that was open is opened again.
static void CmdMakeBook(const CommandLine& c) {
  char book[sizeof PB->book_file];
  std::memcpy(book, PB->book_file, sizeof book);
  // Only a book that was open before the build can fail to open again.
  const bool was_open = book_status == BOOKFILE_OPEN;
  MakeBookKeepingGame();
  if (!book[0]) return;
  std::memcpy(PB->book_file, book, sizeof book);
  OpenBook(c.word);
  if (was_open && book_status != BOOKFILE_OPEN && !BookStatusReason(book_status))
    ReplyError("%s: book file %s cannot be opened again: no book", c.word, book);
}

// The engine's diagnostics read their input from the console and print on
// it: only a client that owns one may ask for them.
static bool AcceptDiagnostic(CommandLine& c) {
  if (ClientOwnsConsole()) return true;
  ReplyError("%s: needs a console: refused", c.word);
  return false;
}

static void Diagnostic(int request) {
  RunOwnCommand("abort_search");
  ShellNewPosition(0);
  CL_UpdateParamBlock();
  QueueRequest(request);
}

static void CmdPerft(const CommandLine&) { Diagnostic(ENGCMD_PERFT); }
static void CmdTest(const CommandLine&) { Diagnostic(ENGCMD_TEST); }

const CommandDef file_commands[] = {
    {COMMAND_LOAD_GAME, 1, CmdLoadGame, AcceptLoadGame},
    {COMMAND_SAVE_GAME, 1, CmdSaveGame},
    {COMMAND_REPLACE_GAME, 2, CmdReplaceGame},
    {COMMAND_LOAD_BOOK, 1, CmdLoadBook},
    {COMMAND_MAKE_BOOK, 1, CmdMakeBook},
    {COMMAND_PERFT, 0, CmdPerft, AcceptDiagnostic},
    {COMMAND_TEST, 0, CmdTest, AcceptDiagnostic},
    {COMMAND_OTHER, 0, nullptr},
};

}  // namespace shell
