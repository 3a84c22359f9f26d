// The human's rating: the results of rated games in prog_path + "rating.dat",
// one line each: "White(rating) - Black(rating) result".
#pragma once
#include <string>

// One line of rating.dat, taken apart from the right, so that names may
// hold blanks. False for a line that has not that form.
struct RatingLine {
  std::string white, black, result;  // result: "1-0", "0-1" or "Draw"
  int white_rating = 0, black_rating = 0;
};
bool UI_ParseRatingLine(const std::string& line, RatingLine* out);

// Appends the result ("1-0", "0-1" or "Draw") of the game between the human
// and the engine (White is the engine when computer is 'w'), then shows the
// rating. A line that cannot be stored (the file cannot be opened, or the
// line cannot be written whole) leaves the file as it was, and the player
// is told why instead of being shown the rating.
void UI_StoreResult(const char* result);

// Computes the human's rating from rating.dat: the average over the games of
// the human (the setting human) of the opponent's rating, plus 400 for a win
// and minus 400 for a loss. Sets human_rating and shows it; with no game,
// says so. Lines of others and malformed lines are passed over.
void UI_ShowRating();
