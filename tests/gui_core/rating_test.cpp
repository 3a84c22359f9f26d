// The human's rating from rating.dat.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gui/core/guistate.h"
#include "gui/core/rating.h"
#include "guitest.h"
#include "tests/platform/file_size_limit.h"

using namespace guitest;

namespace {

class RatingTest : public GuiCoreTest {};

// The cases show a line taken apart from its end: the last word is the result, which must be 1-0,
// 0-1 or Draw after a trailing "\r" is dropped, and each name carries a rating in parentheses.
// Names may hold spaces, hyphens, parentheses and " - ", and a negative rating is taken; an empty
// name, a rating with a non-digit or one too long for an int, a missing " - " or a missing result
// fails.
TEST(RatingLineTest, TakenApartFromTheRight) {
  struct Case {
    const char* line;
    bool ok;
    const char* white;
    int white_rating;
    const char* black;
    int black_rating;
    const char* result;
  };
  const Case cases[] = {
      {"Human(1500) - Velmor(2500) 1-0", true, "Human", 1500, "Velmor", 2500, "1-0"},
      {"Ada Lovelace(1500) - Velmor(2500) Draw\r", true, "Ada Lovelace", 1500, "Velmor", 2500, "Draw"},
      {"Velmor(2500) - Jean-Luc (Jr) - X(1200) 0-1", true, "Velmor", 2500, "Jean-Luc (Jr) - X", 1200, "0-1"},
      {"Anna - Maria(1400) - Velmor(2500) 1-0", true, "Anna - Maria", 1400, "Velmor", 2500, "1-0"},
      {"Human(-50) - Velmor(2500) 0-1", true, "Human", -50, "Velmor", 2500, "0-1"},
      {"Human(1500) - Velmor(2500) 1/2", false, "", 0, "", 0, ""},
      {"Human(1500) - Velmor(2500)", false, "", 0, "", 0, ""},
      {"Human(15x0) - Velmor(2500) 1-0", false, "", 0, "", 0, ""},
      {"Human(1500) Velmor(2500) 1-0", false, "", 0, "", 0, ""},
      {"(1500) - Velmor(2500) 1-0", false, "", 0, "", 0, ""},
      {"Human(1500) - (2500) 1-0", false, "", 0, "", 0, ""},
      {"Human(12345678901) - Velmor(2500) 1-0", false, "", 0, "", 0, ""},
      {"", false, "", 0, "", 0, ""},
  };
  for (const Case& c : cases) {
    RatingLine r;
    // ASSERT, so that a line that parses when it should not stops the case before the fields of r
    // are read.
    ASSERT_EQ(UI_ParseRatingLine(c.line, &r), c.ok) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(r.white, c.white) << c.line;
    EXPECT_EQ(r.white_rating, c.white_rating) << c.line;
    EXPECT_EQ(r.black, c.black) << c.line;
    EXPECT_EQ(r.black_rating, c.black_rating) << c.line;
    EXPECT_EQ(r.result, c.result) << c.line;
  }
}

// Each of the human's games counts as the opponent's rating plus 400 for a win, minus 400 for a
// loss and unchanged for a draw, and the rating is their average; the human's own rating written
// in the line plays no part. The first case gives (2000 + 400 + 2200 - 400) / 2 = 2100.
TEST_F(RatingTest, AverageOverTheHumansGames) {
  struct Case {
    const char* human;
    const char* file;
    const char* box;
    int rating;  // human_rating afterwards
  };
  // In the integer-division cases, -400 + 401 = 1 halves to 0, and -400 + 1 = -399 halves to -199,
  // not -200. In the malformed-lines case, the last line still counts without a closing newline.
  const Case cases[] = {
      // A win as White against 2000 and a loss as Black against 2200.
      {"Human", "Human(1500) - Velmor(2000) 1-0\nVelmor(2200) - Human(1500) 1-0\n",
       "After 2 games, your rating is 2100", 2100},
      {"Human", "Human(1500) - Velmor(2000) Draw\n", "After 1 games, your rating is 2000", 2000},
      {"Human", "Velmor(2000) - Human(1500) 0-1\nVelmor(2000) - Human(1500) Draw\r\n",
       "After 2 games, your rating is 2200", 2200},
      // Lines of another human, and malformed lines, are passed over.
      {"Human",
       "Alice(1500) - Velmor(1000) 1-0\ngarbage\nHuman(1500) - Velmor(2000) won\n"
       "Human(1500) - Velmor(2400) 0-1",
       "After 1 games, your rating is 2000", 2000},
      {"Ada Lovelace", "Ada Lovelace(1500) - Velmor(2000) 0-1\nAda(1) - Velmor(9000) 1-0\n",
       "After 1 games, your rating is 1600", 1600},
      // Integer division cuts toward zero.
      {"Human", "Human(1) - Velmor(0) 0-1\nHuman(1) - Velmor(1) 1-0\n",
       "After 2 games, your rating is 0", 0},
      {"Human", "Human(1) - Velmor(0) 0-1\nHuman(1) - Velmor(1) Draw\n",
       "After 2 games, your rating is -199", -199},
      {"Human", "Alice(1500) - Velmor(1000) 1-0\n", "No games available for computing rating", 77},
  };
  for (const Case& c : cases) {
    // prefs.human is a char array, so the name is copied in; it picks which lines count as the
    // human's.
    std::snprintf(prefs.human, sizeof prefs.human, "%s", c.human);
    // 77 is no average of any case, so the last case shows that a file with none of the human's
    // games leaves the rating as it was.
    prefs.human_rating = 77;
    WriteFile(prog_path + "rating.dat", c.file);
    // Cleared so that only the box of this UI_ShowRating call is compared.
    view.calls.clear();
    UI_ShowRating();
    EXPECT_EQ(view.calls, (std::vector<std::string>{std::string("box Velmor|") + c.box + "|1"}))
        << c.file;
    EXPECT_EQ(prefs.human_rating, c.rating) << c.file;
  }
  // A missing rating.dat is told the same way as a file without the human's games.
  std::remove((prog_path + "rating.dat").c_str());
  view.calls.clear();
  UI_ShowRating();
  EXPECT_EQ(view.calls,
            (std::vector<std::string>{"box Velmor|No games available for computing rating|1"}));
}

// The engine's side decides the order of the names. The stored human rating is the one current at
// the time, so the second line already carries 2900.
TEST_F(RatingTest, StoredResultsFollowTheEnginesSide) {
  std::snprintf(prefs.human, sizeof prefs.human, "%s", "Ada Lovelace");
  prefs.human_rating = 1500;
  prefs.computer_rating = 2500;
  computer = 'w';
  UI_StoreResult("0-1");
  computer = 'b';
  UI_StoreResult("Draw");
  EXPECT_EQ(ReadFile(prog_path + "rating.dat"),
            "Velmor(2500) - Ada Lovelace(1500) 0-1\n"
            "Ada Lovelace(2900) - Velmor(2500) Draw\n");
  // A win against 2500 gives 2900 and a draw against 2500 gives 2500, so the average is (2900 +
  // 2500) / 2 = 2700.
  EXPECT_EQ(prefs.human_rating, 2700);
  EXPECT_EQ(view.calls.back(), "box Velmor|After 2 games, your rating is 2700|1");
}

// A result that cannot be stored is told, once, in place of the rating: the
// file keeps what it held, with no part of the line at its end, and the
// rating stays. At the file-size limit (as a full disk sets one) the line
// is taken out again; a folder under the name is not opened. Once the file
// can take the line again, it goes in after the old lines.
TEST_F(RatingTest, AResultThatCannotBeStoredIsToldAndTheFileKeptAsItWas) {
  std::snprintf(prefs.human, sizeof prefs.human, "%s", "Ann");
  prefs.human_rating = 1500;
  prefs.computer_rating = 2500;
  computer = 'b';
  const std::string path = prog_path + "rating.dat";
  const std::string held = "Ann(1500) - Velmor(2000) 1-0\n";
  struct Case {
    const char* name;
    std::function<void()> make;   // the file or folder under the name
    std::function<void()> store;  // UI_StoreResult under the failing condition
    std::string reason;
  };
  const Case cases[] = {
      {"the file-size limit in the middle of the line", [&] { WriteFile(path, held); },
       [&] {
         // The line to be added is longer than 10 bytes, so the limit falls inside it. The object
         // lives only until this lambda returns, so the checks after the store run without it.
         FileSizeLimit limit(held.size() + 10);
         UI_StoreResult("0-1");
       },
       "File too large"},
      {"the limit at the file's end", [&] { WriteFile(path, held); },
       [&] {
         // The limit equals the size the file already has, so not one byte of the new line fits.
         FileSizeLimit limit(held.size());
         UI_StoreResult("Draw");
       },
       "File too large"},
      {"a folder", [&] { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }, [] { UI_StoreResult("1-0"); },
       "it is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case may have left a folder under the name, and remove_all takes away a folder as well as
    // a file.
    std::filesystem::remove_all(path);
    c.make();
    // Taken before the store, so the checks know whether to look for an empty folder or for the
    // old contents.
    const bool folder_there = std::filesystem::is_directory(path);
    view.calls.clear();
    c.store();
    EXPECT_EQ(view.calls,
              std::vector<std::string>{"box Velmor|The result was not stored in " + path + ": " + c.reason + "|1"});
    if (folder_there) {
      EXPECT_TRUE(std::filesystem::is_directory(path));
      EXPECT_TRUE(std::filesystem::is_empty(path));
    } else {
      EXPECT_EQ(ReadFile(path), held);
    }
    // The rating stays at 1500, although a stored line would have changed it.
    EXPECT_EQ(prefs.human_rating, 1500);
  }

  std::filesystem::remove_all(path);
  // With the old file back and no limit in force, the same kind of store succeeds and appends
  // after the old line.
  WriteFile(path, held);
  view.calls.clear();
  UI_StoreResult("0-1");
  EXPECT_EQ(ReadFile(path), held + "Ann(1500) - Velmor(2500) 0-1\n");
  // (2000 + 400 + 2500 - 400) / 2.
  EXPECT_EQ(view.calls, std::vector<std::string>{"box Velmor|After 2 games, your rating is 2250|1"});
}

}  // namespace
