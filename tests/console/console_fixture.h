// Test helper shared by the velmorx unit tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// Reads the switch words as the command line after the program's name.
inline void Switches(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>("velmorx"));
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  ReadSwitches(static_cast<int>(argv.size()), argv.data());
}

// Plays the coordinate moves on the game record.
inline void Play(const std::vector<const char*>& moves) {
  for (const char* m : moves) {
    unsigned mv = 0;
    int idx = 0;
    CL_GenerateMoveList(Game->side);
    ASSERT_EQ(CL_ParseMove(m, &mv, &idx), 1) << m;
    ASSERT_EQ(CL_PerformMove(mv), 0) << m;
  }
}

}  // namespace consoletest
