// The game library's FEN and EPD texts, diagrams and the token reader.
#include "engine/chesslib.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/clint.h"
#include "platform/files.h"

// ---- FEN, EPD, diagrams ----

void CL_GetPosition(char* out) {
  if (!out) return;
  out[0] = 0;
  if (!Game) return;
  size_t n = 0;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      const int p = Game->board[rank * 16 + file];
      const int type = TypeOf(p) < 7 ? TypeOf(p) : 0;
      if (!p || !type) {
        empty++;
        continue;
      }
      if (empty) out[n++] = static_cast<char>('0' + empty);
      empty = 0;
      out[n++] = SideOf(p) == WHITE ? wpch[type] : bpch[type];
    }
    if (empty) out[n++] = static_cast<char>('0' + empty);
    if (rank) out[n++] = '/';
  }
  out[n++] = ' ';
  out[n++] = Game->side == WHITE ? 'w' : 'b';
  out[n++] = ' ';
  const int c = Game->castling;
  if (c & CASTLE_WK) out[n++] = 'K';
  if (c & CASTLE_WQ) out[n++] = 'Q';
  if (c & CASTLE_BK) out[n++] = 'k';
  if (c & CASTLE_BQ) out[n++] = 'q';
  if (!(c & 15)) out[n++] = '-';
  out[n++] = ' ';
  if (Game->ep_square < 1 || !OnBoard(Game->ep_square)) {
    out[n++] = '-';
  } else {
    out[n++] = cxx[FileOf(Game->ep_square)];
    out[n++] = rxx[RankOf(Game->ep_square)];
  }
  out[n] = 0;
}

int CL_SetPosition(const char* fen) {
  if (!Game || !fen) return -1;
  tFENPOSITION pos;
  if (ReadFen(fen, &pos) != FEN_OK) return -1;
  if (pos.ep >= 0 && !EpSquareSound(pos.board, pos.ep, pos.side)) return -1;

  // A new game from this position.
  CL_InitGame(CL_STARTPOS, 15, -1);
  std::memcpy(Game->board, pos.board, sizeof pos.board);
  Game->side = static_cast<int16_t>(pos.side);
  CL_InitGame(0, pos.castling, pos.ep);
  return 0;
}

// Where the operation named by the opcode begins: the opcode must stand at
// the start of a word outside every quoted value, and end a word there, so
// that a name inside another operation's value (id "bm test", Event "White
// Open") or at the end of a longer word is no match. Null when none is found.
static const char* FindOperation(const char* text, const char* opcode) {
  const size_t len = std::strlen(opcode);
  const bool ends_word = opcode[len - 1] == ' ';
  bool quoted = false;
  for (const char* p = text; *p; p++) {
    if (*p == '"') quoted = !quoted;
    if (quoted || *p == '"') continue;
    const bool word_start = p == text || p[-1] == ' ' || p[-1] == '\t' || p[-1] == ';';
    if (!word_start || std::strncmp(p, opcode, len) != 0) continue;
    const char after = p[len];
    if (ends_word || after == 0 || after == ' ' || after == '\t' || after == ';') return p + len;
  }
  return nullptr;
}

void CL_ParseOperation(const char* epd, const char* opcode, char* out) {
  if (!out) return;
  out[0] = 0;
  if (!epd || !opcode || !*opcode) return;
  char buf[EPD_BUFFER];
  CopyText(buf, sizeof buf, epd);
  const char* p = FindOperation(buf, opcode);
  if (!p) return;
  while (*p == ' ') p++;
  if (*p == '"') p++;
  size_t n = 0;
  while (p[n] && p[n] != '"' && p[n] != ';' && p[n] != '\r' && p[n] != '\n') n++;
  std::memcpy(out, p, n);
  out[n] = 0;
}

void CL_WriteDGM(FILE* f) {
  if (!f || !Game) return;
  const bool frame = dgstr[26] != '$';
  const bool spaced = dgstr[34] == '*';
  std::fputs("\n\n", f);
  if (frame) {
    std::fprintf(f, "; %c", dgstr[26]);
    for (int i = 0; i < 8; i++) std::fputc(dgstr[30], f);
    std::fprintf(f, "%c\n", dgstr[27]);
  }
  for (int rank = 7; rank >= 0; rank--) {
    std::fputs("; ", f);
    if (frame) std::fputc(dgstr[32], f);
    for (int file = 0; file < 8; file++) {
      const int p = Game->board[rank * 16 + file];
      int type = TypeOf(p);
      if (type > KING) type = EMPTY;
      const int dark = (rank + file) % 2 == 0 ? 1 : 0;
      const int index = type * 2 + dark + (type && SideOf(p) == BLACK ? 12 : 0);
      std::fputc(dgstr[index], f);
      if (spaced && file < 7) std::fputc(' ', f);
    }
    if (frame) std::fputc(dgstr[33], f);
    std::fputc('\n', f);
  }
  if (frame) {
    std::fprintf(f, "; %c", dgstr[28]);
    for (int i = 0; i < 8; i++) std::fputc(dgstr[31], f);
    std::fprintf(f, "%c\n", dgstr[29]);
  }
  std::fputc('\n', f);
}


// ---- Token reader ----

// The text being split and the last token; tokens are kept whole whatever
// their length.
static const char* word_text = nullptr;
static std::string word_token;

void ResetWordReader() {
  word_text = nullptr;
  word_token.clear();
}


const char* NextToken(const char* p, std::string& token) {
  // A tab separates tokens like a blank; other control characters (line
  // ends) are dropped without ending the token.
  auto separator = [](char c) { return c == ' ' || c == '\t'; };
  while (separator(*p)) p++;
  if (!*p) return nullptr;
  token.clear();
  if (std::strchr("(){}", *p)) {
    token.push_back(*p++);
  } else {
    for (; *p && !separator(*p) && !std::strchr("(){}", *p); p++)
      if (static_cast<unsigned char>(*p) >= 32) token.push_back(*p);
  }
  return p;
}

char* NextWord(const char* text) {
  if (text) word_text = text;
  if (!word_text) return nullptr;
  const char* next = NextToken(word_text, word_token);
  if (!next) {
    word_text += std::strlen(word_text);
    return nullptr;
  }
  word_text = next;
  return word_token.data();
}

int CL_FindEpdRecord(const char* file, const char* id, std::string& record, std::string& error) {
  FILE* f = plat::OpenTextFile(file, error);
  if (!f) return -1;
  const std::string want = std::string("id \"") + id + "\"";
  std::string line;
  int found = 0;
  for (int got; !found && (got = plat::ReadTextLine(f, line)) != plat::TEXT_END;) {
    if (got != plat::TEXT_LINE || line.size() > static_cast<size_t>(CL_EPD_RECORD_MAX)) continue;
    if (line.find(want) == std::string::npos) continue;
    record = line;
    found = 1;
  }
  std::fclose(f);
  return found;
}
