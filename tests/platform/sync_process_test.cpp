// Events, threads, priorities, child processes on pipes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/help.h"
#include "platform/priority.h"
#include "platform/process.h"
#include "platform/progdir.h"
#include "platform/sync.h"
#include "platform/thread.h"

using namespace plat;

TEST(PlatformSync, EventsAndWaitAny) {
  Event autoev(false, false), manual(true, false);
  EXPECT_FALSE(autoev.Wait(0));
  autoev.Set();
  EXPECT_TRUE(autoev.Wait(0));
  EXPECT_FALSE(autoev.IsSet());  // taken by the wait
  manual.Set();
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.IsSet());
  Event *both[3] = {&autoev, nullptr, &manual};
  EXPECT_EQ(Event::WaitAny(both, 3, 0), 2);
  autoev.Set();
  EXPECT_EQ(Event::WaitAny(both, 3, 0), 0);  // the lowest index first
  manual.Reset();
  EXPECT_EQ(Event::WaitAny(both, 3, 20), -1);

  Thread t;
  ASSERT_TRUE(t.Start([&] { autoev.Set(); }));
  EXPECT_EQ(Event::WaitAny(both, 3, 5000), 0);
  EXPECT_TRUE(t.Join(5000));
  EXPECT_FALSE(t.Attached());
}

TEST(PlatformSync, ThreadJoinWithLimit) {
  Event release(true, false);
  Thread t;
  ASSERT_TRUE(t.Start([&] { release.Wait(-1); }));
  EXPECT_FALSE(t.Start([] {}));  // still attached
  EXPECT_FALSE(t.Join(30));      // still running
  EXPECT_TRUE(t.Attached());
  release.Set();
  EXPECT_TRUE(t.Join(5000));
  EXPECT_TRUE(t.Done().IsSet());
  ASSERT_TRUE(t.Start([] {}));  // can run again
  EXPECT_TRUE(t.Join(5000));
}

TEST(PlatformPriority, ClassesAndNiceValues) {
  EXPECT_EQ(NiceOf(NORMAL_PRIORITY_CLASS, 0), 0);
  EXPECT_EQ(NiceOf(IDLE_PRIORITY_CLASS, 0), 19);
  EXPECT_EQ(NiceOf(NORMAL_PRIORITY_CLASS, THREAD_PRIORITY_BELOW_NORMAL), 2);
  EXPECT_EQ(NiceOf(NORMAL_PRIORITY_CLASS, THREAD_PRIORITY_IDLE), 19);
  EXPECT_EQ(NiceOf(IDLE_PRIORITY_CLASS, THREAD_PRIORITY_LOWEST), 19);
  for (int c : {IDLE_PRIORITY_CLASS, BELOW_NORMAL_PRIORITY_CLASS, NORMAL_PRIORITY_CLASS,
                ABOVE_NORMAL_PRIORITY_CLASS, HIGH_PRIORITY_CLASS, REALTIME_PRIORITY_CLASS})
    EXPECT_EQ(ClassOfNice(NiceOf(c, 0)), c);
  EXPECT_EQ(ReadNice(getpid()), getpriority(PRIO_PROCESS, 0));
}

TEST(PlatformProcess, SplitCommandLine) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitCommandLine("  fairymax  -x\t2 "), (V{"fairymax", "-x", "2"}));
  EXPECT_EQ(SplitCommandLine("\"/opt/my engine/run\" -a \"b c\""), (V{"/opt/my engine/run", "-a", "b c"}));
  EXPECT_EQ(SplitCommandLine("a\"\"b \"\""), (V{"ab", ""}));
  EXPECT_EQ(SplitCommandLine(""), V{});
  EXPECT_EQ(SplitCommandLine("echo $(id) ; rm *"), (V{"echo", "$(id)", ";", "rm", "*"}));
}

static std::string ReadAll(int fd) {
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  return out;
}

TEST(PlatformProcess, ChildOnPipesWithMergedErrorAndNoShell) {
  ChildProcess child;
  std::string error;
  // The shell here is the program itself, given its script as an argument:
  // the words of the argument reach it unexpanded.
  ASSERT_GT(child.Spawn({"/bin/sh", "-c", "read x; echo \"got $x $0\"; echo err >&2; pwd; ls /proc/self/fd", "$(nope)"},
                        "/tmp", true, &error),
            0)
      << error;
  ASSERT_TRUE(child.Write("hello\n", 6));
  child.CloseInput();
  std::string out = ReadAll(child.OutputFd());
  EXPECT_TRUE(child.WaitExit(5000));
  EXPECT_FALSE(child.Exists());
  EXPECT_EQ(WEXITSTATUS(child.ExitStatus()), 0);
  // stdin, stdout, stderr and the one ls opens for the listing: nothing inherited.
  EXPECT_EQ(out, "got hello $(nope)\nerr\n/tmp\n0\n1\n2\n3\n");
}

TEST(PlatformProcess, MissingProgramFailsClearly) {
  ChildProcess child;
  std::string error;
  EXPECT_EQ(child.Spawn({"/nonexistent/engine", "-x"}, "", true, &error), 0);
  EXPECT_NE(error.find("not found"), std::string::npos);
  EXPECT_EQ(child.Spawn({}, "", true, &error), 0);
  EXPECT_FALSE(child.Exists());
  EXPECT_TRUE(FindExecutable("sh", nullptr));
  EXPECT_FALSE(FindExecutable("no-such-program-here", nullptr));
}

static char ProcessState(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string s;
  std::getline(in, s);
  size_t p = s.rfind(')');
  return p == std::string::npos || p + 2 >= s.size() ? '?' : s[p + 2];
}

TEST(PlatformProcess, SuspendResumeKillAndPriority) {
  IgnoreBrokenPipes();
  ChildProcess child;
  std::string error;
  ASSERT_GT(child.Spawn({"/bin/sh", "-c", "while :; do :; done"}, "", true, &error), 0) << error;
  int pid = child.Pid();
  EXPECT_EQ(getpgid(pid), pid);  // a process group of its own
  ASSERT_TRUE(child.Suspend());
  for (int i = 0; i < 100 && ProcessState(pid) != 'T'; i++) usleep(10000);
  EXPECT_EQ(ProcessState(pid), 'T');
  ASSERT_TRUE(child.Resume());
  for (int i = 0; i < 100 && ProcessState(pid) == 'T'; i++) usleep(10000);
  EXPECT_NE(ProcessState(pid), 'T');
  EXPECT_TRUE(SetProcessGroupPriority(pid, IDLE_PRIORITY_CLASS, 0));
  EXPECT_EQ(ReadNice(pid), 19);
  EXPECT_FALSE(child.WaitExit(50));
  child.Suspend();
  child.Kill();  // continued and killed, even while stopped
  EXPECT_TRUE(child.WaitExit(5000));
  EXPECT_FALSE(child.Write("x\n", 2));  // the reader is gone: a failed write, not a signal
}

TEST(PlatformProgDir, ProgramFolder) {
  std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(ProgramPath().compare(0, folder.size(), folder), 0);
}

TEST(PlatformHelp, OpenerGetsThePathAloneAndNoDescriptors) {
  char tmpl[] = "/tmp/help_test_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::string out = dir + "/seen";
  {
    std::ofstream s(dir + "/xdg-open");
    s << "#!/bin/sh\n{ for a in \"$@\"; do echo \"arg:$a\"; done; ls /proc/$$/fd; } > '" << out << "'\n";
  }
  chmod((dir + "/xdg-open").c_str(), 0755);
  const char *old = getenv("PATH");
  std::string saved = old ? old : "";
  setenv("PATH", (dir + ":/usr/bin:/bin").c_str(), 1);
  std::string message;
  // A descriptor of ours without close-on-exec must still not reach the viewer.
  int ours = open("/dev/null", O_RDONLY);
  ASSERT_GE(ours, 3);
  ASSERT_LT(ours, 10);
  // A name with shell characters reaches the viewer as one argument.
  EXPECT_TRUE(OpenDocument("Tolvex page; rm -rf x.html", &message)) << message;
  std::string seen;
  for (int i = 0; i < 200; i++) {
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    seen = ss.str();
    if (seen.find("\n2\n") != std::string::npos || seen.find("\n2") == seen.size() - 2) break;
    usleep(20000);
  }
  EXPECT_EQ(seen.substr(0, seen.find('\n') + 1), "arg:Tolvex page; rm -rf x.html\n");
  // Descriptors 0-2, and from 10 on those the shell keeps for itself;
  // none of ours.
  std::set<int> fds;
  std::istringstream lines(seen.substr(seen.find('\n') + 1));
  for (std::string l; std::getline(lines, l);) fds.insert(atoi(l.c_str()));
  EXPECT_TRUE(fds.count(0) && fds.count(1) && fds.count(2)) << seen;
  for (int fd = 3; fd < 10; fd++) EXPECT_EQ(fds.count(fd), 0u) << seen;
  close(ours);
  setenv("PATH", dir.c_str(), 1);
  unlink((dir + "/xdg-open").c_str());
  EXPECT_FALSE(OpenDocument("Tolvex.html", &message));
  EXPECT_NE(message.find("xdg-open"), std::string::npos);
  setenv("PATH", saved.c_str(), 1);
  std::string cmd = "rm -rf '" + dir + "'";
  EXPECT_EQ(system(cmd.c_str()), 0);
}
