// Text client start-up: settings file, switches, banner, log and the
// handshake sent to the shell, checked against a recorder.
#include <algorithm>

#include "engine/velmor.h"

#include "tests/badnumbers.h"
#include "tests/fifo.h"
#include "tests/textclient/textclient_fixture.h"

using namespace clienttest;
namespace tcl = textclient;

namespace {

class Startup : public ClientTest {
 protected:
  // The handshake's lines sent for a setting ("set_options ponder 1"): the
  // whole line that begins with the given text, or "" when none does.
  std::string Line(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& l : lines)
      if (l.compare(0, start.size(), start) == 0) return l;
    return "";
  }
  std::string Level(const std::vector<std::string>& lines) { return Line(lines, "set_level "); }
};

TEST_F(Startup, NoSettingsFileGivesTheDefaultHandshake) {
  ASSERT_EQ(Main({}), 0);
  std::string folder = dir + "/";
  std::vector<std::string> expect = {
      "init Vclient",
      "get_version",
      "set_options verbose 1",
      "set_options analysis_time 999999.00",
      "set_options analysis_nodes 0",
      "set_options ttable_size 1024",
      "set_options book_variety 2",
      "set_options book_style 0",
      "set_options hash 1",
      "set_options learn 0",
      "set_options persistent_ttable 1",
      "set_options ponder 1",
      "set_options notation 1",
      "set_options diagram_map --PPNNBBRRQQKKppnnbbrrqqkk$$$$$$$$*",
      "set_options attention 0",
      "set_options selectivity 1",
      "set_options capture_search_depth 13",
      "set_options check_extension 1",
      "set_options capture_extension 1",
      "set_options threat_extension 1",
      "set_options checks_in_quiescence 1",
      "set_options pawn_value 100",
      "set_options knight_value 325",
      "set_options bishop_value 335",
      "set_options rook_value 530",
      "set_options queen_value 1020",
      "set_options draw_score 0",
      "set_level average_time 5.00",
      "load_book " + folder + "velmor.vbk",
      "get_book_moves",
  };
  EXPECT_EQ(Sent(), expect);
  EXPECT_EQ(run_dir, folder);
  EXPECT_EQ(tcl::init, 1);
  std::string out = Out();
  EXPECT_NE(out.find("Can't load file " + folder + "velmorx.ini\n\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Velmor, version 1.0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Transposition table size is 1024 Kbytes\n\n"), std::string::npos) << out;
  EXPECT_EQ(access("log", F_OK), -1) << "no log without the settings key";
}

// Settings files (read with "-i") and switches, and what the handshake then
// says for the time control and the settings they touch.
TEST_F(Startup, SettingsAndSwitchesTable) {
  struct Case {
    const char* ini;                  // written to s.ini; nullptr: no "-i"
    std::vector<std::string> words;   // switches after "-i s.ini"
    const char* level;
    std::vector<std::string> lines;   // further handshake lines expected
  };
  const Case cases[] = {
      {"moves=40\nseconds=7200\n", {}, "set_level tournament 40 7200.00", {}},
      {"moves=0\nseconds=300\nincrement=2\n", {}, "set_level game 300.00 2.00", {}},
      // Comments and lines of four characters or fewer are no settings.
      {"#moves=40\nm=40\nmoves\n", {}, "set_level average_time 5.00", {}},
      {"moves=40\n", {"-t", "10"}, "set_level average_time 10.00", {"set_options analysis_time 10.00"}},
      {"seconds=30\n", {"-x"}, "set_level average_time 2.00", {"set_options notation 2"}},
      {"moves=40\n", {"-x"}, "set_level tournament 1 2.00", {}},
      // A last line without a line end keeps its last character.
      {"moves=40\ndraw_score=25", {}, "set_level tournament 40 5.00", {"set_options draw_score 25"}},
      // An empty value leaves the setting; "rating" is taken without effect.
      {"ponder=\nrating=2100\nknight_value=310\n", {}, "set_level average_time 5.00",
       {"set_options ponder 1", "set_options knight_value 310"}},
      {"book_style=5\nlearn_table=1\nttable_size=4096\n", {"-ponder=off"}, "set_level average_time 5.00",
       {"set_options book_style classical gambit", "set_options learn 1", "set_options ttable_size 4096",
        "set_options ponder 0"}},
      {nullptr, {"-learn", "-h", "2048", "-n", "50000"}, "set_level average_time 5.00",
       {"set_options learn 1", "set_options ttable_size 2048", "set_options analysis_nodes 50000"}},
      // A switch that needs a value is skipped as the last word.
      {nullptr, {"-t"}, "set_level average_time 5.00", {"set_options analysis_time 999999.00"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    if (c.ini) {
      WriteFile("s.ini", c.ini);
      words = {"-i", "s.ini"};
    }
    words.insert(words.end(), c.words.begin(), c.words.end());
    sent.clear();
    ASSERT_EQ(Main(words), 0) << c.level;
    std::vector<std::string> lines = Sent();
    EXPECT_EQ(Level(lines), c.level) << (c.ini ? c.ini : "");
    for (const std::string& want : c.lines)
      EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want << " for " << (c.ini ? c.ini : "");
    Out();
  }
}

// A whole number of the settings file beyond an int leaves its setting as
// it was, and the note quotes the file's text: cut to an int, it reached
// the shell as a number the file does not hold.
TEST_F(Startup, SettingsThatDoNotFitAnIntAreLeft) {
  struct Case {
    const char* ini;
    const char* note;
    const char* level;
    const char* line;  // a handshake line that shows the setting as it was
  } cases[] = {
      {"moves=99999999999\n", "s.ini: the value of moves must be -32767 to 32767, not 99999999999",
       "set_level average_time 5.00", nullptr},
      {"book_variety=99999999999\n",
       "s.ini: the value of book_variety must be -2147483648 to 2147483647, not 99999999999",
       "set_level average_time 5.00", "set_options book_variety 2"},
      {"moves=40\ndraw_score=-99999999999\n",
       "s.ini: the value of draw_score must be -2147483648 to 2147483647, not -99999999999",
       "set_level tournament 40 5.00", "set_options draw_score 0"},
  };
  for (const Case& c : cases) {
    WriteFile("s.ini", c.ini);
    sent.clear();
    ASSERT_EQ(Main({"-i", "s.ini"}), 0) << c.ini;
    std::vector<std::string> lines = Sent();
    EXPECT_EQ(Level(lines), c.level) << c.ini;
    if (c.line) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.line;
    }
    EXPECT_NE(Out().find(c.note), std::string::npos) << c.ini;
  }
}

TEST_F(Startup, XboardSwitchSetsTheClientUp) {
  ASSERT_EQ(Main({"-x"}), 0);
  EXPECT_EQ(tcl::xboard, 1);
  EXPECT_EQ(tcl::prefs.notation, 2);
  EXPECT_EQ(tcl::prefs.noise, 0);
  EXPECT_EQ(tcl::computer, 'b');
  // Only protocol lines and comment lines reach a GUI.
  std::string out = Out();
  EXPECT_NE(out.find("# Velmor, version 1.0\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("\n\n"), std::string::npos) << out;
}

TEST_F(Startup, AutoplayLogFlagsAndGameAnalysis) {
  ASSERT_EQ(Main({"-a", "-log", "2"}), 0);
  std::vector<std::string> lines = Sent();
  EXPECT_EQ(Line(lines, "load_book"), "load_book ");
  EXPECT_EQ(Line(lines, "log_analysis"), "");
  EXPECT_EQ(Out().find("Velmor, version"), std::string::npos) << "no banner with -a";
  EXPECT_EQ(tcl::autoplay, 1);

  ASSERT_EQ(Main({"-log", "2"}), 0);
  lines = Sent();
  EXPECT_EQ(lines.back(), "log_analysis 1");
  ASSERT_EQ(Main({"-log", "1"}), 0);
  EXPECT_EQ(Line(Sent(), "log_analysis"), "");
  EXPECT_EQ(access("log", F_OK), -1) << "-log opens no log file";

  ASSERT_EQ(Main({"-ag", "g.pgn", "3", "-x"}), 0);
  EXPECT_EQ(tcl::analysis_moves, 3);
  EXPECT_EQ(tcl::xboard, 1);
  EXPECT_STREQ(tcl::game, "g.pgn");
  ASSERT_EQ(Main({"-ag", "g.pgn", "-x"}), 0);
  EXPECT_EQ(tcl::analysis_moves, 1);
  EXPECT_EQ(tcl::xboard, 1);
}

TEST_F(Startup, LogFileFromTheSettingsKey) {
  WriteFile("s.ini", "log=1\n");
  WriteFile("log", "old text\n");
  ASSERT_EQ(Main({"-i", "s.ini"}), 0);
  EXPECT_EQ(ReadFile("log").find("old text"), std::string::npos) << "the console rewrites the log";
  EXPECT_NE(ReadFile("log").find("Velmor, version 1.0\n"), std::string::npos);
  Out();
  // Under a GUI the log is appended to.
  ASSERT_EQ(Main({"-i", "s.ini", "-x"}), 0);
  std::string log = ReadFile("log");
  EXPECT_NE(log.find("Velmor, version 1.0\n"), std::string::npos);
  EXPECT_NE(log.find("# Velmor, version 1.0\n"), std::string::npos);
}

TEST_F(Startup, UnwritableLogWarnsAndGoesOn) {
  WriteFile("s.ini", "log=1\n");
  ASSERT_EQ(mkdir("log", 0700), 0);  // a folder where the log should be
  ASSERT_EQ(Main({"-i", "s.ini"}), 0);
  EXPECT_TRUE(run_called);
  EXPECT_EQ(tcl::prefs.log, 0);
  EXPECT_NE(Out().find("Warning: cannot create the log file \"log\""), std::string::npos);
}

TEST_F(Startup, MissingSettingsFileOfSwitchGoesOn) {
  ASSERT_EQ(Main({"-i", "nothere.ini"}), 0);
  EXPECT_TRUE(run_called);
  EXPECT_NE(Out().find("Can't load file nothere.ini\n"), std::string::npos);
}

// A settings file that is no regular file is refused at once with the
// reason, and the start goes on: a FIFO is not even opened (the open would
// wait for a writer, deaf to every quit signal), a device is not read.
TEST_F(Startup, SettingsFileThatIsNoRegularFileIsRefused) {
  TestFifo fifo(dir + "/fifo.ini");
  ASSERT_TRUE(fifo.made());
  ASSERT_EQ(mkdir("folder.ini", 0700), 0);
  const struct {
    const char* name;
    const char* said;
  } cases[] = {
      {"fifo.ini", "Can't load file fifo.ini: not a regular file\n\n"},
      {"folder.ini", "Can't load file folder.ini: it is a folder\n\n"},
      {"/dev/null", "Can't load file /dev/null: not a regular file\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Main({"-i", c.name}), 0);
    EXPECT_TRUE(run_called);
    EXPECT_NE(Out().find(c.said), std::string::npos);
  }
  EXPECT_FALSE(fifo.WasOpened());
}

TEST_F(Startup, RefusedSwitchesEndTheStartUp) {
  const std::string long_name(200, 'x');
  const std::vector<std::vector<std::string>> refused = {
      {"-h", "3000000"},  // more KB than the shell's table size can hold
      {"-h", "0"},
      {"-s", long_name},
      {"-i", long_name},
      {"-ag", long_name},
      // Numbers beyond an int, which reached the shell cut to one.
      {"-n", "99999999999"},
      {"-n", "50k"},
      {"-ag", "g.pgn", "99999999999"},
      // A count beyond the shell's range, which it would refuse only after
      // the game was loaded for the analysis.
      {"-ag", "g.pgn", "22"},
  };
  for (const auto& words : refused) {
    run_called = false;
    EXPECT_NE(Main(words), 0) << words[0];
    EXPECT_FALSE(run_called) << words[0];
    // The message quotes what was typed.
    EXPECT_NE(Out().find(words.back()), std::string::npos) << "no message with the value of " << words[0];
  }
  // A program folder longer than the shell takes (its files would not fit).
  run_called = false;
  EXPECT_NE(Main({}, Recorder(), "/" + std::string(SHELL_PATH_MAX, 'd') + "/"), 0);
  EXPECT_FALSE(run_called);
  EXPECT_NE(Out().find("The program folder name is too long"), std::string::npos);
}

// Every number of a command, a switch or the settings file that is
// negative (where its range has no room for it), not a number, infinite,
// too large, garbage, followed by garbage or left out is refused with its
// range (a number in range in a form not taken, with the form), and
// nothing changes: a command sends nothing, a switch ends the start-up
// before the shell runs (as every refused switch does), and a setting keeps
// its value while the note names the file and the key.
TEST_F(Startup, BadNumbersAreRefusedWithTheirRange) {
  using namespace badnumbers;
  const std::vector<Target> targets = {
      {COMMAND, "noise %s", "noise: the whole seconds must be 0 to 1000000000, not %s",
       {"-1", "nan", "inf", "-inf", "1e400", "99999999999", "x", "2x", ""}},
      {COMMAND, "noise %s", "noise: the whole seconds must be 0 to 1000000000; the fraction %s is not taken", {"0.5"}},
      {XBOARD_COMMAND, "noise %s", "# noise: the whole seconds must be 0 to 1000000000, not %s", {"nan", "2x"}},
      // A number left out, of every command that takes one.
      {COMMAND, "level 40 %s", "level: the seconds must be 0 to 1000000000, not %s", {""}},
      {COMMAND, "level 40 5 %s", "level: the increment in seconds must be 0 to 1000000000, not %s", {""}},
      {XBOARD_COMMAND, "level 40 %s", "# level: the minutes must be 0 to 10000000, not %s", {""}},
      {COMMAND, "clock %s", "clock: the seconds must be 0 to 1000000000, not %s", {""}},
      {COMMAND, "clock 300 %s", "clock: the seconds must be 0 to 1000000000, not %s", {""}},
      {COMMAND, "hash %s", "hash: the value must be -32768 to 32767, not %s", {""}},
      {COMMAND, "ss %s", "ss: the value must be -2147483648 to 2147483647, not %s", {""}},
      {COMMAND, "book_variety %s", "book_variety: the value must be -2147483648 to 2147483647, not %s", {""}},
      {COMMAND, "trace %s", "trace: the value must be -2147483648 to 32767, not %s", {""}},
      {COMMAND, "ponder %s", "ponder: the value must be -2147483648 to 2147483647, not %s", {""}},
      {COMMAND, "learn %s", "learn: the value must be -2147483648 to 2147483647, not %s",
       {"nan", "inf", "1e400", "99999999999", "-99999999999", "yes", "1x", ""}},
      {SWITCH, "-t %s", "-t: the seconds must be 0.01 to 1000000000, not %s",
       {"-1", "0", "nan", "inf", "1e400", "99999999999", "x", "10s"}},
      {SWITCH, "-noise %s", "-noise: the whole seconds must be 0 to 1000000000, not %s",
       {"-1", "nan", "inf", "1e400", "99999999999", "x", "3x"}},
      {SWITCH, "-log %s", "-log: the value must be -2147483648 to 2147483647, not %s",
       {"nan", "inf", "1e400", "99999999999", "x", "2x"}},
      {SWITCH, "-h %s", "The transposition table size of -h must be 1 to 2097151 KB: %s", {"-1", "nan", "x", "16x"}},
      // The node limit has the shell's range.
      {SWITCH, "-n %s", "-n: the nodes must be 0 to 2147483647, not %s", {"-5", "nan", "99999999999", "x", "50k"}},
      {SWITCH, "-n %s", "-n: the nodes must be 0 to 2147483647; the fraction %s is not taken", {"1.5"}},
      {SETTING, "draw_score=%s",
       "s.ini: the value of draw_score must be -2147483648 to 2147483647, not %s; the setting is left as it was",
       {"99999999999", "inf", "25x"}},
  };
  // The settings in force before each bad value, and how the handshake
  // shows them.
  const char* good_ini = "moves=0\nseconds=300\nincrement=2\ndraw_score=25\n";
  const std::vector<std::string> shown = {"set_level game 300.00 2.00", "set_options draw_score 25"};
  const Try run = [&](Kind kind, const std::string& text, const std::string& refusal) {
    tcl::ResetClient();
    Sent();
    Out();
    if (kind == COMMAND || kind == XBOARD_COMMAND) {
      if (kind == XBOARD_COMMAND) tcl::XboardSetUp();
      tcl::prefs.noise = 7;
      tcl::prefs.learn_table = 1;
      const tcl::tCLIENTTC tc = tcl::tc;
      const int64_t st_limit = tcl::st_limit_ms;
      const int sd_limit = tcl::sd_limit;
      Out();
      Command(text.c_str());
      EXPECT_EQ(Sent(), std::vector<std::string>{});
      EXPECT_EQ(Out(), refusal + "\n");
      EXPECT_EQ(tcl::prefs.noise, 7);
      EXPECT_EQ(tcl::prefs.learn_table, 1);
      EXPECT_TRUE(tcl::tc.kind == tc.kind && tcl::tc.moves == tc.moves && tcl::tc.seconds == tc.seconds &&
                  tcl::tc.increment == tc.increment && tcl::tc.depth == tc.depth)
          << "the time control changed";
      EXPECT_EQ(tcl::st_limit_ms, st_limit);
      EXPECT_EQ(tcl::sd_limit, sd_limit);
    } else if (kind == SWITCH) {
      const size_t blank = text.find(' ');
      run_called = false;
      EXPECT_NE(Main({text.substr(0, blank), text.substr(blank + 1)}), 0);
      EXPECT_FALSE(run_called);
      EXPECT_EQ(Sent(), std::vector<std::string>{});
      EXPECT_NE(Out().find(refusal + "\n"), std::string::npos);
    } else {
      WriteFile("s.ini", good_ini + text + "\n");
      ASSERT_EQ(Main({"-i", "s.ini"}), 0);
      const std::vector<std::string> lines = Sent();
      for (const std::string& want : shown)
        EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want;
      EXPECT_NE(Out().find(refusal + "\n"), std::string::npos);
    }
  };
  CheckTargets(targets, run);
  CheckTargets(BothPrograms(), run);
  // The numbers that fit are taken.
  tcl::ResetClient();
  Command("noise 0");
  Command("learn 1");
  EXPECT_EQ(Sent(), std::vector<std::string>{"set_options learn 1"});
  EXPECT_EQ(tcl::prefs.noise, 0);
  ASSERT_EQ(Main({"-t", "2.5", "-noise", "3", "-log", "2", "-h", "16"}), 0);
  const std::vector<std::string> lines = Sent();
  EXPECT_EQ(Level(lines), "set_level average_time 2.50");
  EXPECT_EQ(Line(lines, "set_options ttable_size"), "set_options ttable_size 16");
  EXPECT_EQ(lines.back(), "log_analysis 1");
  EXPECT_EQ(tcl::prefs.noise, 3);
}

// The reason of a failed run is the shell's (ShellFailure), whatever the
// engine's global error text holds.
TEST_F(Startup, ShellFailureGivesNonZeroStatus) {
  auto fail = [](const char*) {
    snprintf(xerror, sizeof xerror, "%s", "an engine text the client must not show");
    return false;
  };
  auto why = []() { return "Not enough memory for transposition table"; };
  EXPECT_NE(Main({}, tcl::ShellLink{SetClient, fail, Record, why}, dir + "/"), 0);
  const std::string out = Out();
  EXPECT_NE(out.find("Not enough memory for transposition table"), std::string::npos) << out;
  EXPECT_EQ(out.find("an engine text"), std::string::npos) << out;
  xerror[0] = '\0';
}

}  // namespace
