// Test helper shared by the velmorx unit tests.
#pragma once
#include <cstdlib>
#include <cstring>

#include "console/velmorx.h"
#include "engine/chesslib.h"
#include "engine/velmor.h"

namespace consoletest {

// The console's state as a test starts from it: a zeroed parameter block,
// the game record, no program folder, and the default settings.
inline void ResetConsole() {
  static ParamBlock* block = static_cast<ParamBlock*>(calloc(1, sizeof(ParamBlock)));
  ResetEngineState();
  PB = block;
  memset(PB, 0, sizeof *PB);
  CL_Init();
  prog_path[0] = '\0';
  SetDefaults();
}

}  // namespace consoletest
