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
#include <cstring>
#include <filesystem>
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
                        "/tmp", CHILD_PIPES, &error),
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
  EXPECT_EQ(child.Spawn({"/nonexistent/engine", "-x"}, "", CHILD_PIPES, &error), 0);
  EXPECT_NE(error.find("not found"), std::string::npos);
  EXPECT_EQ(child.Spawn({}, "", CHILD_PIPES, &error), 0);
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
  ASSERT_GT(child.Spawn({"/bin/sh", "-c", "while :; do :; done"}, "", CHILD_PIPES, &error), 0) << error;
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

// Reads one line (without its line feed) from a child's output; empty at
// the end of the output.
static std::string ReadLine(int fd) {
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

// The descriptors open in this process.
static std::set<int> OpenFds() {
  std::set<int> fds;
  for (const auto &e : std::filesystem::directory_iterator("/proc/self/fd")) fds.insert(atoi(e.path().filename().c_str()));
  return fds;
}

// Whether a process has left no trace: neither running nor a zombie.
static bool Vanished(int pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// Whether a process that is not ours to reap has ended (a zombie of a
// parent that does not reap counts as ended).
static bool EndedElsewhere(int pid) {
  for (int i = 0; i < 250; i++) {
    if (Vanished(pid) || ProcessState(pid) == 'Z') return true;
    usleep(20000);
  }
  return false;
}

// Waits until a child has ended and is a zombie, not yet reaped.
static bool BecameZombie(int pid) {
  for (int i = 0; i < 250; i++) {
    if (ProcessState(pid) == 'Z') return true;
    usleep(20000);
  }
  return false;
}

// End asks with SIGTERM first (a stopped child is continued to see it) and
// uses SIGKILL only for a child that outlives the bound.
TEST(PlatformProcess, EndIsPoliteFirstAndHardAfterTheBound) {
  struct Case {
    const char *what;
    const char *script;
    bool stopped;
    int signal;  // the signal that ends it; 0: it had ended by itself with code 3
  } cases[] = {
      {"ends on SIGTERM", "echo ready; exec sleep 60", false, SIGTERM},
      {"stopped", "echo ready; exec sleep 60", true, SIGTERM},
      {"ignores SIGTERM", "trap '' TERM; echo ready; while :; do sleep 1; done", false, SIGKILL},
      {"has ended", "echo ready; exit 3", false, 0},
  };
  for (const Case &c : cases) {
    ChildProcess child;
    std::string error;
    ASSERT_GT(child.Spawn({"/bin/sh", "-c", c.script}, "", CHILD_PIPES, &error), 0) << c.what << ": " << error;
    const int pid = child.Pid();
    ASSERT_EQ(ReadLine(child.OutputFd()), "ready") << c.what;
    if (c.stopped) {
      ASSERT_TRUE(child.Suspend());
      for (int i = 0; i < 250 && ProcessState(pid) != 'T'; i++) usleep(20000);
      ASSERT_EQ(ProcessState(pid), 'T') << c.what;
    }
    if (!c.signal) {
      ASSERT_TRUE(BecameZombie(pid)) << c.what;
    }
    EXPECT_TRUE(child.End(200)) << c.what;
    EXPECT_FALSE(child.Exists()) << c.what;
    const int status = child.ExitStatus();
    if (c.signal) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.what << ": status " << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << c.what << ": status " << status;
    }
    EXPECT_TRUE(Vanished(pid)) << c.what;
  }
}

// A wait for a child that does not end lasts its whole bound, to the
// microsecond: a bound of a few milliseconds is not rounded down to none.
TEST(PlatformProcess, WaitExitWaitsItsWholeBound) {
  ChildProcess child;
  std::string error;
  ASSERT_GT(child.Spawn({"/bin/sh", "-c", "echo ready; exec sleep 60"}, "", CHILD_PIPES, &error), 0) << error;
  ASSERT_EQ(ReadLine(child.OutputFd()), "ready");
  for (int bound : {1, 2, 3, 7, 20, 51, 300}) {
    for (int round = 0; round < 5; round++) {
      const auto began = std::chrono::steady_clock::now();
      EXPECT_FALSE(child.WaitExit(bound)) << bound;
      const auto took = std::chrono::steady_clock::now() - began;
      EXPECT_GE(took, std::chrono::milliseconds(bound)) << bound << " ms bound, waited "
                                                        << std::chrono::duration<double, std::milli>(took).count();
    }
  }
  EXPECT_TRUE(child.End(1000));
}

// The owner's destructor leaves neither a running child nor a zombie, and
// ends what the child started in its group.
TEST(PlatformProcess, OwnerLeavesNoChildBehind) {
  struct Case {
    const char *what;
    const char *script;  // prints the id of a process it started, or "ready"
    bool ended;          // the child has ended before its owner goes
  } cases[] = {
      {"ignores SIGTERM", "trap '' TERM; sleep 60 & echo $!; wait", false},
      {"still running", "sleep 60 & echo $!; wait", false},
      {"has ended", "echo ready", true},
  };
  for (const Case &c : cases) {
    int pid = 0, started = 0;
    {
      ChildProcess child;
      std::string error;
      ASSERT_GT(child.Spawn({"/bin/sh", "-c", c.script}, "", CHILD_PIPES, &error), 0) << c.what << ": " << error;
      pid = child.Pid();
      std::string line = ReadLine(child.OutputFd());
      if (line != "ready") started = atoi(line.c_str());
      if (c.ended) {
        ASSERT_TRUE(BecameZombie(pid)) << c.what;
      }
    }
    EXPECT_TRUE(Vanished(pid)) << c.what << ": state " << ProcessState(pid);
    if (started) {
      EXPECT_TRUE(EndedElsewhere(started)) << c.what;
    }
    if (!Vanished(pid)) {
      kill(-pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
}

// A child that cannot be started is a failure with a reason, and leaves no
// descriptor and no process behind.
TEST(PlatformProcess, SpawnFailuresLeaveNothingBehind) {
  char tmpl[] = "/tmp/spawn_test_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string broken = dir + "/broken-engine";
  std::ofstream(broken) << "#!/nonexistent/interpreter\n";
  ASSERT_EQ(chmod(broken.c_str(), 0755), 0);
  struct Case {
    std::vector<std::string> argv;
    const char *folder;
    const char *reason;
  } cases[] = {
      {{"velmor-no-such-program"}, "", "program not found: velmor-no-such-program"},
      {{"/nonexistent/engine", "-x"}, "", "program not found: /nonexistent/engine"},
      {{broken}, "", "cannot start "},
      {{"/bin/sh", "-c", "exit 0"}, "/nonexistent/folder", "cannot start /bin/sh"},
      {{}, "", "empty command line"},
  };
  const std::set<int> before = OpenFds();
  for (const Case &c : cases) {
    ChildProcess child;
    std::string error;
    EXPECT_EQ(child.Spawn(c.argv, c.folder, CHILD_PIPES, &error), 0) << c.reason;
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
    EXPECT_FALSE(child.Exists());
    EXPECT_EQ(child.OutputFd(), -1);
    EXPECT_EQ(OpenFds(), before) << c.reason;
    EXPECT_LE(waitpid(-1, nullptr, WNOHANG), 0) << c.reason;
  }
  unlink(broken.c_str());
  rmdir(dir.c_str());
}

// With no descriptor to spare for the second pipe, the first is closed again.
TEST(PlatformProcess, SetUpFailureClosesWhatItOpened) {
  const std::set<int> before = OpenFds();
  // The third free descriptor number becomes the limit: one pipe fits.
  int free_seen = 0, limit = 0;
  for (int fd = 0; free_seen < 3; fd++)
    if (!before.count(fd) && ++free_seen == 3) limit = fd;
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  struct rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(limit);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  ChildProcess child;
  std::string error;
  const int pid = child.Spawn({"/bin/sh", "-c", "exit 0"}, "", CHILD_PIPES, &error);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(pid, 0);
  EXPECT_EQ(error, std::string("cannot make a pipe: ") + strerror(EMFILE));
  EXPECT_EQ(OpenFds(), before);
  // Without pipes the same child starts within the limit.
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  const int started = child.Spawn({"/bin/sh", "-c", "exit 0"}, "", CHILD_NO_PIPES, &error);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_GT(started, 0) << error;
  EXPECT_TRUE(child.WaitExit(5000));
}

// One PATH rule for every child: an unset or empty PATH means the usual
// system folders; an empty folder in PATH is the current folder, and a
// program found there still starts from another working folder.
TEST(PlatformProcess, OnePathRule) {
  const char *old = getenv("PATH");
  const std::string saved = old ? old : "";
  char tmpl[] = "/tmp/path_test_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  std::ofstream(dir + "/velmor-tool") << "#!/bin/sh\necho ran in $(pwd)\n";
  ASSERT_EQ(chmod((dir + "/velmor-tool").c_str(), 0755), 0);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);

  std::string found;
  unsetenv("PATH");
  EXPECT_TRUE(FindExecutable("sh", &found));
  EXPECT_EQ(found.rfind('/'), found.size() - 3) << found;
  EXPECT_NE(std::string(DEFAULT_PATH).find(found.substr(0, found.size() - 3)), std::string::npos) << found;
  EXPECT_FALSE(FindExecutable("velmor-tool", nullptr));
  setenv("PATH", "", 1);
  found.clear();
  EXPECT_TRUE(FindExecutable("sh", &found));
  EXPECT_NE(std::string(DEFAULT_PATH).find(found.substr(0, found.size() - 3)), std::string::npos) << found;
  EXPECT_FALSE(FindExecutable("velmor-tool", nullptr));

  setenv("PATH", "/nonexistent::/usr/bin:/bin", 1);
  EXPECT_TRUE(FindExecutable("velmor-tool", &found));
  EXPECT_EQ(found, "./velmor-tool");
  {
    ChildProcess child;
    std::string error;
    ASSERT_GT(child.Spawn({"velmor-tool"}, "/", CHILD_PIPES, &error), 0) << error;
    EXPECT_EQ(ReadLine(child.OutputFd()), "ran in /");
    EXPECT_TRUE(child.WaitExit(5000));
  }

  setenv("PATH", saved.c_str(), 1);
  ASSERT_EQ(chdir(cwd), 0);
  unlink((dir + "/velmor-tool").c_str());
  rmdir(dir.c_str());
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
