// velmor: the GUI program. The main window is shown, then one timeout runs
// the whole engine run (ShellMain) on this thread; while the engine waits or
// thinks, the shell's yields handle the window events through Fl::check().
// When the run ends every window is hidden and Fl::run() returns.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

#include <string>

#include "gui/core/board.h"
#include "gui/core/client.h"
#include "gui/core/seams.h"
#include "gui/core/settings.h"
#include "gui/fltk/fltkview.h"
#include "gui/fltk/mainwin.h"
#include "platform/progdir.h"
#include "platform/signals.h"
#include "shell/shell.h"

// Where the engine run stands: the shell may be called only while it runs.
enum { RUN_WAITING, RUN_RUNNING, RUN_ENDED };
static int run_state = RUN_WAITING;
static bool run_ok = false;

// Outside the engine run a command goes nowhere, and nothing refuses it.
static bool SendToShell(const char* line) { return run_state != RUN_RUNNING || ShellProcessCommand(line); }

static bool RunShell(const char* dir, std::string* error) {
  bool ok = ShellMain(dir);
  *error = ShellFailure();
  return ok;
}

static void HideAllWindows() {
  while (Fl_Window* w = Fl::first_window()) w->hide();
}

// The whole engine run. Board images that could not be read, and a settings
// file that is left as it is, are named first, over the shown main window;
// the program goes on without them. An error that ended the run is shown,
// the settings are written when it ended normally (the core does both);
// then the program ends.
static void EngineRun(void*) {
  UI_ReportUnreadImages();
  UI_ReportSettingsFile();
  run_state = RUN_RUNNING;
  run_ok = UI_RunEngine();
  run_state = RUN_ENDED;
  HideAllWindows();
}

void App_Close() {
  if (run_state == RUN_RUNNING) {
    UI_Close();
  } else if (run_state == RUN_WAITING) {
    // Closed before the engine started: there is nothing to end.
    Fl::remove_timeout(EngineRun);
    // A failure is told to the player there.
    UI_SaveSettings(true);
    run_state = RUN_ENDED;
    run_ok = true;
    HideAllWindows();
  }
}

int main(int argc, char** argv) {
  // A write beyond the file-size limit fails with its error message instead
  // of ending the program, as does one to a pipe whose reader has gone.
  plat::IgnoreWriteSignals();
  Fl_Window::default_xclass("velmor");
  fl_open_display();
  UI_StartUp(plat::ProgramFolder(), argc, argv);
  View_Create();
  UI_SetSend(SendToShell);
  ShellSetClient(UI_ShellClient());
  UI_SetRun(RunShell);

  main_window->show();
  View_FitFrame();
  View_FocusMain();
  Fl::add_timeout(0.0, EngineRun);
  Fl::run();
  return run_ok ? 0 : 1;
}
