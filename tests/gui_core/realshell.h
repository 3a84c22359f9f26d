// The GUI core with the real shell in the same process, for the tests that
// link the shell: the send seam hands each line to the shell, and the run
// seam is the shell's own run.
#pragma once
#include <string>

#include "gui/core/client.h"
#include "gui/core/seams.h"
#include "shell/shell.h"

namespace guitest {

// One engine run of the core with the real shell: the user acts from the
// view's pump. Returns what UI_RunEngine returns; the shell's reason for a
// failed run is ShellFailure().
inline bool RunWithRealShell() {
  UI_SetSend([](const char* line) { return ShellProcessCommand(line); });
  ShellSetClient(UI_ShellClient());
  UI_SetRun([](const char* dir, std::string* error) {
    const bool ok = ShellMain(dir);
    *error = ShellFailure();
    return ok;
  });
  const bool ok = UI_RunEngine();
  UI_SetRun(nullptr);
  return ok;
}

}  // namespace guitest
