// Test fixture for the adapter's modules: a fresh temporary working folder,
// default options, and the lines sent to the GUI captured in a file.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "adapter/config.h"
#include "adapter/log.h"
#include "adapter/uci.h"
#include "tests/testfiles.h"

class TolvexFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    old_dir_ = here;
    char tmpl[] = "/tmp/tolvex_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    tolvex::ResetOptions();
    tolvex::LogSetFile(false);
    gui_ = fopen("gui.out", "w+");
    ASSERT_NE(gui_, nullptr);
    tolvex::g_gui_fd = fileno(gui_);
  }
  void TearDown() override {
    tolvex::LogSetFile(false);
    tolvex::g_gui_fd = 1;
    fclose(gui_);
    EXPECT_EQ(chdir(old_dir_.c_str()), 0);
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  // The lines sent to the GUI since the last call.
  std::vector<std::string> GuiLines() {
    std::ifstream in("gui.out");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    std::vector<std::string> fresh(lines.begin() + static_cast<long>(seen_), lines.end());
    seen_ = lines.size();
    return fresh;
  }

  std::string old_dir_;
  std::string dir_;
  FILE *gui_ = nullptr;
  size_t seen_ = 0;
};
