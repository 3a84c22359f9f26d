// The GUI core with the real shell: a position loaded from an EPD record
// gets the record's text as its comment, and Start New Game starts without
// it, in the annotation pane and in the game the GUI copies and saves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/core/client.h"
#include "gui/core/commands.h"
#include "gui/core/gamefiles.h"
#include "gui/core/guistate.h"
#include "gui/core/menuids.h"
#include "gui/core/menus.h"
#include "gui/core/notify.h"
#include "gui/core/seams.h"
#include "guitest.h"
#include "platform/clock.h"
#include "realshell.h"
#include "shell/shell.h"

using namespace guitest;

namespace {

const char* const RECORD_TEXT = "id \"kpk\"; c0 \"the record's text\";";

struct Seen {
  std::string pane_after_load, pane_after_new_game, copied, saved;
  bool done = false;
} seen;

std::string save_file;

// The user loads the record, starts a new game, plays e2e4, copies the game
// and saves it with the shell.
void User() {
  if (seen.done) return;
  seen.done = true;
  epd_cnt = -1;
  UI_LoadPosition("kpk");
  seen.pane_after_load = view.annotation;
  UI_MenuCommand(IDM_NEW_GAME);
  seen.pane_after_new_game = view.annotation;
  UI_Send("make_move e2e4");
  const size_t before = view.calls.size();
  UI_MenuCommand(IDM_COPY_GAME);
  for (size_t i = before; i < view.calls.size(); i++)
    if (view.calls[i].rfind("clipboard ", 0) == 0) seen.copied = view.calls[i].substr(10);
  UI_Send("save_game " + UI_Quoted(save_file));
  UI_Close();
}

class CommentIntegrationTest : public GuiCoreTest {};

TEST_F(CommentIntegrationTest, ANewGameStartsWithoutTheRecordsText) {
  WriteFile(folder + "velmor.ini", "[Engine]\nttable_size=1024\n[Preferences]\nshow_search=0\n");
  WriteFile(folder + "positions.epd", std::string("4k3/8/8/8/8/8/4P3/4K3 w - - ") + RECORD_TEXT + "\n");
  save_file = folder + "saved.pgn";
  Restart();
  epdfile = folder + "positions.epd";
  plat::SetClockSource(nullptr);
  plat::SetSleepFunction(nullptr);
  seen = Seen{};
  view.pump = User;
  const bool ok = RunWithRealShell();
  ASSERT_TRUE(ok) << ShellFailure();
  ASSERT_TRUE(seen.done);

  EXPECT_EQ(seen.pane_after_load, RECORD_TEXT);
  EXPECT_EQ(seen.pane_after_new_game, "");
  EXPECT_NE(seen.copied.find("1. e4"), std::string::npos) << seen.copied;
  EXPECT_EQ(seen.copied.find("record"), std::string::npos) << seen.copied;
  const std::string saved = ReadFile(save_file);
  EXPECT_NE(saved.find("1. e4"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("record"), std::string::npos) << saved;
}

}  // namespace
