#include "gui/core/rating.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "gui/core/guistate.h"
#include "gui/core/textfile.h"
#include "gui/core/view.h"

// A win adds this much to the opponent's rating, a loss takes it off.
constexpr int RATING_WIN_BONUS = 400;

static std::string RatingFile() { return prog_path + "rating.dat"; }

// A whole number of at most nine digits, with an optional minus sign.
static bool ParseRating(const std::string& text, int* value) {
  size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
  if (i == text.size() || text.size() - i > 9) return false;
  for (size_t k = i; k < text.size(); k++)
    if (text[k] < '0' || text[k] > '9') return false;
  *value = std::stoi(text);
  return true;
}

// "name(rating)" that ends at `end` (exclusive): the name before the last
// "(" and the rating inside the brackets.
static bool ParseEntry(const std::string& line, size_t begin, size_t end, std::string* name,
                       int* rating) {
  if (end <= begin || line[end - 1] != ')') return false;
  size_t open = line.rfind('(', end - 1);
  if (open == std::string::npos || open <= begin) return false;
  if (!ParseRating(line.substr(open + 1, end - 1 - open - 1), rating)) return false;
  *name = line.substr(begin, open - begin);
  return true;
}

bool UI_ParseRatingLine(const std::string& raw, RatingLine* out) {
  std::string line = raw;
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\n'))
    line.pop_back();
  // From the right: the result, then Black's entry, then the separator.
  size_t blank = line.rfind(' ');
  if (blank == std::string::npos) return false;
  std::string result = line.substr(blank + 1);
  if (result != "1-0" && result != "0-1" && result != "Draw") return false;
  size_t end = blank;
  while (end > 0 && line[end - 1] == ' ') end--;
  if (end == 0 || line[end - 1] != ')') return false;
  size_t black_open = line.rfind('(', end - 1);
  if (black_open == std::string::npos) return false;
  static const std::string SEP = ") - ";
  // The last separator whose both sides are entries: names may hold blanks
  // and dashes.
  for (size_t p = line.rfind(SEP, black_open); p != std::string::npos && p > 0;
       p = p == 0 ? std::string::npos : line.rfind(SEP, p - 1)) {
    RatingLine r;
    if (!ParseEntry(line, 0, p + 1, &r.white, &r.white_rating)) continue;
    if (!ParseEntry(line, p + SEP.size(), end, &r.black, &r.black_rating)) continue;
    if (r.white.empty() || r.black.empty()) continue;
    r.result = result;
    *out = r;
    return true;
  }
  return false;
}

void UI_StoreResult(const char* result) {
  // A rating file that is no regular file is not opened; a line that cannot
  // be written whole is taken out again.
  const std::string path = RatingFile();
  const std::string engine = std::string(prefs.name) + "(" + std::to_string(prefs.computer_rating) + ")";
  const std::string human = std::string(prefs.human) + "(" + std::to_string(prefs.human_rating) + ")";
  const std::string players = computer == ENGINE_PLAYS_WHITE ? engine + " - " + human : human + " - " + engine;
  const std::string why = UI_AppendLine(path, players + " " + result + "\n");
  if (!why.empty()) {
    // The player is told in place of the rating, which this game is not in.
    const std::string text = "The result was not stored in " + path + ": " + why;
    gui_view.message_box(text.c_str(), "Velmor", BOX_EXCLAMATION);
    return;
  }
  UI_ShowRating();
}

void UI_ShowRating() {
  int64_t sum = 0;
  long games = 0;
  const std::string human = prefs.human;
  UI_ReadLines(RatingFile(), [&](const std::string& line) {
    RatingLine r;
    if (!UI_ParseRatingLine(line, &r)) return true;
    int white_score = r.result == "1-0" ? 1 : r.result == "0-1" ? -1 : 0;
    if (r.white == human) {
      sum += r.black_rating + white_score * RATING_WIN_BONUS;
      games++;
    }
    if (r.black == human) {
      sum += r.white_rating - white_score * RATING_WIN_BONUS;
      games++;
    }
    return true;
  });
  if (games == 0) {
    gui_view.message_box("No games available for computing rating", "Velmor", BOX_EXCLAMATION);
    return;
  }
  prefs.human_rating = static_cast<int>(sum / games);
  char text[96];
  std::snprintf(text, sizeof text, "After %ld games, your rating is %d", games,
                prefs.human_rating);
  gui_view.message_box(text, "Velmor", BOX_EXCLAMATION);
}
