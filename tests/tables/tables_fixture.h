// A parameter block, a private working folder and freshly built tables for
// each test of the table module.
#pragma once
#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/mvgen.h"
#include "engine/ttable.h"
#include "engine/velmor.h"

class TablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCoreState();
    pb_ = ParamBlock{};
    PB = &pb_;
    PB->transposition_table = 1;
    PB->ttable_bytes = 4096000;
    char tmpl[] = "/tmp/velmor-tables-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    InitBoardTables();
    ttage = 0;
  }

  void TearDown() override {
    ResetCoreState();
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
  }

  // Names of the files left in the working folder.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir_))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  ParamBlock pb_;
  std::filesystem::path dir_;
  std::filesystem::path old_dir_;
};

// Sets the engine board to a FEN piece placement (no checks: test input).
inline void SetPlacement(const char* placement, int side) {
  for (int& sq : board)
    sq = 0;
  static const char* kTypes = "pnbrqk";
  int rank = 7, file = 0;
  for (const char* p = placement; *p; p++) {
    if (*p == '/') {
      rank--;
      file = 0;
    } else if (*p >= '1' && *p <= '8') {
      file += *p - '0';
    } else {
      char lower = char(std::tolower(*p));
      int type = int(std::strchr(kTypes, lower) - kTypes) + 1;
      int colour = (lower == *p) ? BLACK_BIT : WHITE_BIT;
      board[rank * 16 + file] = type | colour | piece_bit[type];
      file++;
    }
  }
  GameCnt = 0;
  GameList[0] = tGAMEHIST{};
  GameList[0].side = int8_t(side);
  GameList[0].ep = NO_EP;
  CreatePieceList();
  GameList[0].key1 = hashbd1;
  GameList[0].key2 = hashbd2;
}
