// Test fixture of the text client: the client runs against a recorder in
// place of the shell, in a temporary folder, with standard output caught.
#pragma once
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "textclient/textclient.h"
#include "textclient/textclient_int.h"
#include "tests/consolecatch.h"
#include "tests/shellwords.h"
#include "tests/testfiles.h"

namespace clienttest {

// Every command line the client sent, and an optional responder that answers
// them as the shell would (it may call UI_Notify).
inline std::vector<std::string> sent;
inline std::function<void(const std::string&)> respond;
inline ShellClient installed{};
inline std::string run_dir;
inline bool run_called = false;

// The commands the recorder is answering: an "error" line that a responder
// sends with ShellReply refuses the innermost one, as the shell's does.
inline RefusalMarks refusals;
inline void ShellReply(const std::string& line) {
  refusals.Reply(line);
  textclient::UI_Notify(line.c_str());
}
inline bool Record(const char* line) {
  ExpectShellWords(line);
  sent.push_back(line);
  refusals.Begin();
  if (respond) respond(line);
  return refusals.End();
}
inline void SetClient(const ShellClient& c) { installed = c; }
// A shell run that only does what the shell does first: the handshake.
inline bool FakeRun(const char* dir) {
  run_called = true;
  run_dir = dir;
  if (installed.init) installed.init();
  return true;
}
// The shell's reason for a failed run; the fake runs do not fail.
inline const char* NoFailure() { return ""; }
// The link to the recorder in place of the shell.
inline textclient::ShellLink Recorder() { return textclient::ShellLink{SetClient, FakeRun, Record, NoFailure}; }

// Whole files (tests/testfiles.h).
using ::ReadFile;
using ::WriteFile;

// A "report" reply as the shell writes it.
inline std::string Rep(int ce, int it, int acd, double acs, int mvn, long acn, const std::string& pv) {
  char buf[1024];
  snprintf(buf, sizeof buf,
           "report ce %d; se 0; it %d; acd %d; acs %2.1f; mvn %d; mvc 20; acn %ld; acq %ld; ace %ld; achp 1000; "
           "ach 250; acl 0; acttf 12; pv %s;",
           ce, it, acd, acs, mvn, acn, acn / 2, acn / 4, pv.c_str());
  return buf;
}

class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/velmor-textclient-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    old_cwd = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_TRUE(console.Start());
    sent.clear();
    respond = nullptr;
    installed = ShellClient{};
    run_called = false;
    snprintf(textclient::prog_path, sizeof textclient::prog_path, "%s/", dir.c_str());
    textclient::ResetClient();
    textclient::shell = Recorder();
  }
  void TearDown() override {
    plat::CloseLogFile(textclient::fdlog);
    textclient::prefs.log = 0;
    console.Stop();
    respond = nullptr;
    if (chdir(old_cwd) != 0) ADD_FAILURE() << "cannot go back to " << old_cwd;
    free(old_cwd);
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << "cannot remove " << dir;
  }
  // What the client printed since the last call.
  std::string Out() { return console.Out(); }
  // Commands sent since the last call.
  std::vector<std::string> Sent() {
    std::vector<std::string> s = sent;
    sent.clear();
    return s;
  }
  // Runs the program with the given words after the program name, from the
  // test's folder against the recorder.
  int Main(std::vector<std::string> words) { return Main(std::move(words), Recorder(), dir + "/"); }
  // The same with another link to the shell and another program folder.
  int Main(std::vector<std::string> words, const textclient::ShellLink& link, const std::string& folder) {
    std::vector<char*> argv;
    static char name[] = "velmor-shell";
    argv.push_back(name);
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    return textclient::TextClientMain(static_cast<int>(argv.size()) - 1, argv.data(), link, folder.c_str());
  }
  void Command(const char* text) {
    char line[512];
    snprintf(line, sizeof line, "%s", text);
    textclient::UI_ProcessCommand(line);
  }

  std::string dir;
  char* old_cwd = nullptr;
  ConsoleCatch console;
};

}  // namespace clienttest
