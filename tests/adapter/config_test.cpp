// The configuration file, the setoption handler, extra options, command
// templates and the announced option lines.
#include "adapter/config.h"

#include <sys/stat.h>
#include <unistd.h>

#include "adapter/xboard.h"
#include "tests/adapter/tolvex_fixture.h"

using namespace tolvex;

using TolvexConfig = TolvexFixture;

// Counts the lines that begin with prefix. compare(0, n, prefix) returns 0 only when the first
// prefix.size() characters equal the whole prefix, so a line shorter than the prefix never counts.
// Each match adds the bool, as 0 or 1, to n.
static int CountPrefix(const std::vector<std::string> &lines, const std::string &prefix) {
  int n = 0;
  for (const std::string &l : lines) n += l.compare(0, prefix.size(), prefix) == 0;
  return n;
}

// One file exercises the parser's edge cases. A key before any section is dropped, because program
// ends up "fairymax -x". Comment lines, blank lines, unknown keys and lines without "=" are
// skipped without failing the read. Keys match in any case. Values lose outer blanks but keep
// inner spacing. CRLF endings are stripped, and the last line is read even without a line feed.
TEST_F(TolvexConfig, ParserReadsSectionsKeysAndExtras) {
  WriteFile("test.eng",
            "Program = ignored before any section\r\n"
            "[engine]\r\n"
            "; a comment\r\n"
            "\r\n"
            "  name =  My Engine 2  \r\n"
            "Author=Someone\r\n"
            "unknown=1\r\n"
            "no equals sign here\r\n"
            "[Options]\r\n"
            "program=fairymax -x\r\n"
            "hash = 64\r\n"
            "InitString=new\\nforce\r\n"
            "HashCommand=memory\r\n"
            "BookOn=book on\r\n"
            "Search=include\r\n"
            "[EXTRAS]\r\n"
            "Depth Limit=sd|spin|5|1|99\r\n"
            "Broken Spin=sd|spin|5|1\r\n"
            "Reset=new|button\r\n"
            "Resign=resign %s|check|true|off|on\r\n"
            "Style=style|combo|normal|solid|normal|risky\r\n"
            "Name=name|string\r\n"
            "Bad Type=x|slider|1\r\n"
            "last=1|button");  // a last line without line feed
  // The true result means the named file itself was read, not the fall-back file.
  ASSERT_TRUE(ReadConfigFile("test.eng"));
  EXPECT_EQ(g_opt.name, "My Engine 2");
  EXPECT_EQ(g_opt.author, "Someone");
  EXPECT_EQ(g_opt.program, "fairymax -x");
  EXPECT_EQ(g_opt.hash, 64);
  // The two characters "\n" written in the file become a real line feed in the stored string.
  EXPECT_EQ(g_opt.init_string, "new\nforce");
  EXPECT_EQ(g_opt.hash_command, "memory %i");
  EXPECT_EQ(g_opt.book_on, "book on");
  EXPECT_EQ(g_opt.search, "include %s");

  std::vector<std::string> names;
  for (const ExtraOption &x : g_extra_options) names.push_back(x.name);
  // The extras keep file order. Two are dropped: "Broken Spin" because its spin lacks a max field,
  // and "Bad Type" because "slider" is not an accepted type.
  EXPECT_EQ(names, (std::vector<std::string>{"Depth Limit", "Reset", "Resign", "Style", "Name", "last"}));
  const ExtraOption &spin = g_extra_options.front();
  // The spin template "sd" had no conversion, so " %i" was appended; def, low and high are the
  // next three fields.
  EXPECT_EQ(spin.command, "sd %i");
  EXPECT_EQ(spin.def, "5");
  EXPECT_EQ(spin.low, "1");
  EXPECT_EQ(spin.high, "99");

  // Each extra is announced in definition order. A check shows only its default, a string with an
  // empty default shows "<empty>", and a combo gives its default followed by one "var" per choice.
  AnnounceExtraOptions();
  EXPECT_EQ(GuiLines(), (std::vector<std::string>{
                            "option name Depth Limit type spin default 5 min 1 max 99",
                            "option name Reset type button",
                            "option name Resign type check default true",
                            "option name Style type combo default normal var solid var normal var risky",
                            "option name Name type string default <empty>",
                            "option name last type button",
                        }));
}

TEST_F(TolvexConfig, MissingFilesFallBackThenKeepDefaults) {
  // With neither the named file nor the fall-back file present, the read fails and options keep
  // their defaults, such as the "<empty>" program.
  EXPECT_FALSE(ReadConfigFile("none.eng"));
  EXPECT_EQ(g_opt.program, "<empty>");
  WriteFile("Tolvex.eng", "[OPTIONS]\nDelay=15\n");
  // The same missing name now succeeds because Tolvex.eng, the fall-back file, is read instead;
  // its Delay=15 lands in g_opt.
  EXPECT_TRUE(ReadConfigFile("none.eng"));
  EXPECT_EQ(g_opt.delay, 15);
}

// The cases run in order against the shared g_opt, so a check may depend on an earlier line. "Hash
// value" with nothing after it must leave the 64 set just before. The misspelt "Init String" must
// leave "a b". The CPU figures show UCI_Elo counting only while UCI_LimitStrength is on: Elo 500
// gives 50.0 once limiting starts, Elo 255 gives 25.5, and turning limiting off restores 100.0.
TEST_F(TolvexConfig, SetOptionValues) {
  struct Case {
    const char *line;
    bool (*check)();
  } cases[] = {
      {"setoption name Hash value 64", [] { return g_opt.hash == 64; }},
      {"setoption name Hash value", [] { return g_opt.hash == 64; }},  // nothing after value: no change
      {"setoption name Program value <empty>", [] { return g_opt.program.empty(); }},
      {"setoption name InitString value a   b", [] { return g_opt.init_string == "a b"; }},
      {"setoption   name   Init   String value x", [] { return g_opt.init_string == "a b"; }},  // no such option
      {"setoption name Edit value edit", [] { return g_opt.edit == 1; }},
      {"setoption name Edit value edit-castling", [] { return g_opt.edit == 2; }},
      {"setoption name Edit value setboard", [] { return g_opt.edit == 0; }},
      {"setoption name Priority value BelowNormal", [] { return g_opt.priority == -1; }},
      {"setoption name Priority value Low", [] { return g_opt.priority == -15; }},
      {"setoption name LevelExtend value Strict", [] { return g_opt.level_extend == 1; }},
      {"setoption name LevelExtend value Failsafe", [] { return g_opt.level_extend == 2; }},
      {"setoption name LevelExtend value whatever", [] { return g_opt.level_extend == 3; }},
      {"setoption name Noise value -1", [] { return g_opt.noise == -1; }},
      {"setoption name Ponder value false", [] { return !g_opt.ponder; }},
      {"setoption name hashformula value hash*2", [] { return g_opt.hash_formula == "HASH*2"; }},
      {"setoption name HashCommand value hash %i MB", [] { return g_opt.hash_command == "hash %i MB"; }},
      {"setoption name CpuPower value 37.5", [] { return g_opt.cpu_power == 37.5; }},
      {"setoption name CpuPower value 40x", [] { return g_opt.cpu_power == 40.0; }},
      {"setoption name UCI_Elo value 500", [] { return g_opt.uci_elo == 500 && g_opt.cpu_power == 40.0; }},
      {"setoption name UCI_LimitStrength value true",
       [] { return g_opt.uci_limit_strength && g_opt.cpu_power == 50.0; }},
      {"setoption name UCI_Elo value 255", [] { return g_opt.cpu_power == 25.5; }},
      {"setoption name UCI_LimitStrength value false", [] { return g_opt.cpu_power == 100.0; }},
      {"setoption name Delay value abc", [] { return g_opt.delay == 0; }},
      {"setoption name UCI_Opponent value GM 2800 human Some One",
       [] { return g_opt.uci_opponent == "GM 2800 human Some One"; }},
  };
  // A failing check reports the setoption line that caused it.
  for (const Case &c : cases) {
    HandleSetOption(c.line);
    EXPECT_TRUE(c.check()) << c.line;
  }
}

TEST_F(TolvexConfig, ConfigKeyActsLikeSetOption) {
  WriteFile("a.eng", "[OPTIONS]\nhash   =   64\n");
  ASSERT_TRUE(ReadConfigFile("a.eng"));
  Options from_file = g_opt;
  // Clearing the options first means the equality below cannot come from a value left by the file
  // read.
  ResetOptions();
  HandleSetOption("setoption name Hash value 64");
  EXPECT_EQ(from_file.hash, g_opt.hash);
  EXPECT_EQ(g_opt.hash, 64);
}

// Each accepted extra setoption pushes one command onto g_engine_queue. A combo value may be a
// zero-based index (1 → "two") or a choice name, and an index out of range sends nothing. A check
// sends its fourth field for false and its fifth for true. A button sends its template as is.
// "<empty>" fills %s with nothing, giving "motto ". A '%' inside the value is copied verbatim.
// Templates with two conversions or %n are refused, and extra names are matched case-sensitively.
TEST_F(TolvexConfig, ExtraOptionsBecomeQueuedCommands) {
  DefineExtraOption("Style", "style %s|combo|normal|one|two|three");
  DefineExtraOption("Depth", "sd|spin|5|1|99");
  DefineExtraOption("Resign", "resign %s|check|true|off|on");
  DefineExtraOption("Reset", "new|button");
  DefineExtraOption("Motto", "motto|string|hello");
  DefineExtraOption("Evil", "x %s %s|string");
  DefineExtraOption("Evil2", "x %n|button");
  HandleSetOption("setoption name Style value 1");  // an index
  HandleSetOption("setoption name Style value 7");  // no such choice: nothing
  HandleSetOption("setoption name Style value three");
  HandleSetOption("setoption name Depth value 12");
  HandleSetOption("setoption name Resign value true");
  HandleSetOption("setoption name Resign value false");
  HandleSetOption("setoption name Reset");
  HandleSetOption("setoption name Motto value <empty>");
  HandleSetOption("setoption name Motto value 100%");
  HandleSetOption("setoption name Evil value a");   // two conversions: refused
  HandleSetOption("setoption name Evil2");          // a conversion a button cannot fill
  HandleSetOption("setoption name style value one");  // names are case-sensitive
  EXPECT_EQ(std::vector<std::string>(g_engine_queue.begin(), g_engine_queue.end()),
            (std::vector<std::string>{"style two", "style three", "sd 12", "resign on", "resign off", "new", "motto ",
                                      "motto 100%"}));
}

// FormatCommand succeeds only when the template holds exactly one conversion of letter conv, or
// none when conv is 0. "%%" becomes '%'. A wrong letter, a second conversion, a width, a lone
// trailing '%', or %s for a button all fail.
TEST_F(TolvexConfig, FormatCommandAcceptsOneConversion) {
  struct Case {
    const char *tmpl;
    char conv;
    bool ok;
    const char *want;
  } cases[] = {
      {"hash %i", 'i', true, "hash 64"},
      {"%i%%", 'i', true, "64%"},
      {"plain", 0, true, "plain"},
      {"100%% sure", 0, true, "100% sure"},
      {"hash %d", 'i', false, ""},
      {"hash %i %i", 'i', false, ""},
      {"hash %s", 'i', false, ""},
      {"%n", 's', false, ""},
      {"trailing %", 's', false, ""},
      {"x %5s", 's', false, ""},
      {"button %s", 0, false, ""},
  };
  for (const Case &c : cases) {
    // The sentinel shows that a refused template leaves *out unchanged.
    std::string out = "untouched";
    EXPECT_EQ(FormatCommand(c.tmpl, c.conv, "64", &out), c.ok) << c.tmpl;
    EXPECT_EQ(out, c.ok ? c.want : "untouched") << c.tmpl;
  }
  std::string out;
  // A 5000-character value is cut so the whole command is 1024 characters long.
  ASSERT_TRUE(FormatCommand("%s", 's', std::string(5000, 'y'), &out));
  EXPECT_EQ(out.size(), 1024u);
  // WithConversion appends a space and the conversion only when the template is non-empty and
  // lacks it.
  EXPECT_EQ(WithConversion("memory", "%i"), "memory %i");
  EXPECT_EQ(WithConversion("", "%i"), "");
  EXPECT_EQ(WithConversion("m %i x", "%i"), "m %i x");
}

// A "<readfile>" combo sends the lines of the chosen name's .txt file. Lines are trimmed and CRLF
// is stripped; blank lines and ";" comments are dropped. A name must be one of the offered choices
// and must not be a path, so "secret" and "../etc/passwd" send nothing. The index 2 picks
// "missing", whose file does not exist, and also sends nothing.
TEST_F(TolvexConfig, PreSetupFileOnlyFromOfferedPlainNames) {
  WriteFile("opening.txt", "; comment\n\n  book off  \r\nst 5\n");
  WriteFile("secret.txt", "quit\n");
  DefineExtraOption("Setup", "<readfile>|combo|opening|opening|../etc/passwd|missing");
  HandleSetOption("setoption name Setup value opening");
  HandleSetOption("setoption name Setup value secret");          // not offered
  HandleSetOption("setoption name Setup value ../etc/passwd");   // offered but a path
  HandleSetOption("setoption name Setup value 2");               // index of "missing": no such file
  EXPECT_EQ(std::vector<std::string>(g_engine_queue.begin(), g_engine_queue.end()),
            (std::vector<std::string>{"book off", "st 5"}));
}

// A configuration or pre-setup file that opens but cannot be read as text
// (a folder, a pipe without writer, a file whose reading fails) counts as
// missing: the fall-back configuration is read, no pre-setup line is sent.
TEST_F(TolvexConfig, UnreadableFilesCountAsMissing) {
  // Each kind is made with both suffixes: .eng for the configuration reader and .txt for the
  // pre-setup reader.
  ASSERT_EQ(mkdir("folder.eng", 0755), 0);
  ASSERT_EQ(mkdir("folder.txt", 0755), 0);
  ASSERT_EQ(mkfifo("pipe.eng", 0644), 0);
  ASSERT_EQ(mkfifo("pipe.txt", 0644), 0);
  // Reading /proc/self/mem at offset 0 fails with an I/O error.
  ASSERT_EQ(symlink("/proc/self/mem", "failing.eng"), 0);
  ASSERT_EQ(symlink("/proc/self/mem", "failing.txt"), 0);
  for (const char *kind : {"folder", "pipe", "failing"}) {
    // Options are cleared so the "Fallback" name from a previous kind cannot satisfy this kind's
    // check.
    ResetOptions();
    WriteFile(kConfigFileName, "[ENGINE]\nNAME=Fallback\n");
    // With the fall-back file present, an unreadable named file still yields a successful read,
    // through the fall-back.
    EXPECT_TRUE(ReadConfigFile(std::string(kind) + ".eng")) << kind;
    EXPECT_EQ(g_opt.name, "Fallback") << kind;
    ASSERT_EQ(remove(kConfigFileName), 0);
    ResetOptions();
    // Once the fall-back is removed, the same file makes the read fail and the name stays at its
    // default.
    EXPECT_FALSE(ReadConfigFile(std::string(kind) + ".eng")) << kind;
    EXPECT_EQ(g_opt.name, "<empty>") << kind;

    // The choice names equal the kinds, so the setup below tries folder.txt, pipe.txt or
    // failing.txt in turn.
    DefineExtraOption("Setup", "<readfile>|combo|folder|folder|pipe|failing");
    HandleSetOption(std::string("setoption name Setup value ") + kind);
    EXPECT_TRUE(g_engine_queue.empty()) << kind;
  }
}

TEST_F(TolvexConfig, AnnouncesEveryOptionOrOnlyTheVisibleOnes) {
  // With no visible list, every built-in option is announced: 33 lines in a fixed order, Program
  // first and CpuPower last, with LevelExtend appearing once.
  AnnounceOptions();
  std::vector<std::string> all = GuiLines();
  EXPECT_EQ(all.size(), 33u);
  EXPECT_EQ(all.front(), "option name Program type string default <empty>");
  EXPECT_EQ(all.back(), "option name CpuPower type string default 100.0");
  EXPECT_EQ(CountPrefix(all, "option name LevelExtend "), 1);

  // These values are set before the visible list is read, so the defaults announced below must
  // reflect them.
  HandleSetOption("setoption name LevelExtend value Progressive");
  HandleSetOption("setoption name Edit value edit-castling");
  HandleSetOption("setoption name Priority value Low");
  // The lines cover VISIBLE keys in both sections, empty entries between commas, and blanks after
  // a comma. The expected output shows the two lists combined. Options are announced in the
  // adapter's own order, Hash, Edit, Ponder, Priority, LevelExtend, not in list order.
  WriteFile("v.eng", "[ENGINE]\nVISIBLE=Hash, Ponder\n[OPTIONS]\nVisible=,LevelExtend,,Edit,Priority\n");
  ASSERT_TRUE(ReadConfigFile("v.eng"));
  AnnounceOptions();
  EXPECT_EQ(GuiLines(), (std::vector<std::string>{
                            "option name Hash type spin default 2 min 0 max 1024",
                            "option name Edit type combo default edit-castling var setboard var edit var edit-castling",
                            "option name Ponder type check default true",
                            "option name Priority type combo default Low var Normal var BelowNormal var Low",
                            "option name LevelExtend type combo default Progressive var Progressive var Strict var "
                            "Failsafe var None",
                        }));
  // Extras appear only when "Extras" is visible.
  DefineExtraOption("Reset", "new|button");
  AnnounceOptions();
  // With Extras absent from the visible list, a defined extra is not announced.
  EXPECT_EQ(CountPrefix(GuiLines(), "option name Reset"), 0);
  ParseVisibleList("Extras");
  AnnounceOptions();
  // After "Extras" is added to the visible list, the Reset button is announced once.
  EXPECT_EQ(CountPrefix(GuiLines(), "option name Reset"), 1);
}
