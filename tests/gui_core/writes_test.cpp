// The files the GUI core writes, under a name that is there and is no
// regular file (a FIFO here): refused before anything waits on it, and
// nothing is written into it. Each FIFO's read end is held open by the
// test, so that a writer that takes it anyway writes into it (and shows)
// instead of hanging the test.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/core/dialogs.h"
#include "gui/core/gamefiles.h"
#include "gui/core/guistate.h"
#include "gui/core/notify.h"
#include "gui/core/rating.h"
#include "gui/core/seams.h"
#include "guitest.h"
#include "tests/fifo.h"

using namespace guitest;

namespace {

class GuiWrites : public GuiCoreTest {};

TEST_F(GuiWrites, ANameThatIsNoRegularFileIsRefused) {
  struct Case {
    const char* name;
    std::function<std::string()> path;  // made a FIFO
    std::function<void()> write;
    std::string box;  // the message box that says so ("" when the file is dropped silently)
  };
  const std::vector<Case> cases = {
      {"search log", [] { return std::string("log"); },
       [] {
         prefs.log_search = 1;
         UI_Log("a line");
       },
       ""},
      {"rating file", [] { return prog_path + "rating.dat"; }, [] { UI_StoreResult("1-0"); },
       "box Velmor|The result was not stored in " + prog_path + "rating.dat: not a regular file|1"},
      {"position file", [this] { return folder + "p.epd"; },
       [this] {
         epdfile = folder + "p.epd";
         view.dialog_script = [](GuiDialog* d) { UI_DialogAct(d, IDOK); };
         UI_SavePositionDialog();
       },
       "box Velmor|The position was not saved in " + folder + "p.epd: not a regular file|1"},
      {"trace", [this] { return folder + "trace"; },
       [this] {
         UI_OpenTrace((folder + "trace").c_str());
         UI_Trace('>', "a line");
       },
       ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    view.calls.clear();
    ReadFifo fifo(k.path());
    ASSERT_TRUE(fifo.made());
    k.write();
    EXPECT_EQ(ShownBoxes(), k.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.box});
    EXPECT_EQ(fifo.Drain(), "");
    EXPECT_TRUE(IsFifo(k.path()));
  }
  UI_OpenTrace(nullptr);
}

}  // namespace
