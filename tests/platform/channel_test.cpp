/*
 * Runs the channel library end to end over Unix sockets inside a fresh runtime folder per test.
 * The fixture locks and then listens a server, connects library clients or raw sockets, and hands
 * every event from ChannelPoll to a callback that appends it to one shared list. Tests read that
 * list by arrival order, so seen[0] is usually the first open event and frames follow it. They
 * cover round trips, cut over-long frames, the queue cap, refused folders and connections,
 * reclaiming a killed server's socket, nested polls and waits hit by signals.
 */
#include "platform/channel.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using plat::ChannelServer;

// Copy of one event that outlives the callback; text holds the ev.len bytes delivered, while
// full_len and cut keep the frame's length before any cutting.
struct Seen {
  int kind;
  int conn;
  std::string text;
  int full_len;
  bool cut;
};

// Shared by Record and the tests, and cleared in SetUp, so indices count events of the current
// test only.
std::vector<Seen> seen;

// Copies exactly ev.len bytes into a std::string, because the tests inspect events after the poll
// has returned.
void Record(ChannelServer *, const plat::ChannelEvent &ev, void *) {
  seen.push_back(Seen{ev.kind, ev.conn, std::string(ev.text, static_cast<std::size_t>(ev.len)), ev.full_len, ev.cut});
}

// Each test has a private runtime folder of its own as XDG_RUNTIME_DIR.
class ChannelTest : public ::testing::Test {
 protected:
  // Points XDG_RUNTIME_DIR at a new mkdtemp folder with overwrite set, so the server's folder is
  // base_/velmor and no test sees another's socket or lock.
  void SetUp() override {
    char tmpl[] = "/tmp/channel-test-XXXXXX";
    // mkdtemp fills in the XXXXXX of tmpl in place, so base_ is only taken after it succeeds.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
    folder_ = base_ + "/velmor";
    seen.clear();
  }
  // Closes the server with a drain bound of 0, then any client still listed, then removes the
  // tree; the error_code overload keeps a missing tree from throwing.
  void TearDown() override {
    plat::ChannelServerClose(&srv_, 0);
    for (int fd : clients_) plat::ChannelClientClose(fd);
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

  // An ASSERT failure here only returns from this helper; the test goes on with the failure
  // recorded.
  void Open(ChannelServer *srv, const char *service = "VELMOR") {
    char err[plat::CHANNEL_ERROR_MAX] = "";
    ASSERT_TRUE(plat::ChannelServerLock(srv, service, err)) << err;
    ASSERT_TRUE(plat::ChannelServerListen(srv, err)) << err;
  }
  // Listed clients are closed in TearDown; tests that close a client themselves clear clients_ so
  // it is not closed twice.
  int Connect(const char *service = "VELMOR") {
    char err[plat::CHANNEL_ERROR_MAX] = "";
    int fd = plat::ChannelConnect(service, err);
    EXPECT_GE(fd, 0) << err;
    if (fd >= 0) clients_.push_back(fd);
    return fd;
  }
  // Polls until at least n events have been seen (or a generous bound).
  void PollFor(std::size_t n, ChannelServer *srv = nullptr) {
    // At most 200 polls with a bound of 50 ms each, so a missing event fails after about 10
    // seconds instead of hanging.
    for (int i = 0; i < 200 && seen.size() < n; i++) plat::ChannelPoll(srv ? srv : &srv_, 50, Record, nullptr);
    ASSERT_GE(seen.size(), n);
  }
  static void ClientSend(int fd, const std::string &s) {
    ASSERT_EQ(plat::ChannelClientSend(fd, s.data(), static_cast<int>(s.size()), 2000), plat::CHANNEL_OK);
  }
  static std::string ClientRead(int fd, int timeout_ms = 2000) {
    // One byte beyond CHANNEL_FRAME_MAX; the outcomes other than a frame become marker strings so
    // tests compare plain text.
    char buf[plat::CHANNEL_FRAME_MAX + 1];
    int len = 0;
    int r = plat::ChannelClientRead(fd, buf, timeout_ms, &len);
    if (r == plat::CHANNEL_CLOSED) return "<closed>";
    if (r == plat::CHANNEL_TIMEOUT) return "<timeout>";
    if (r != plat::CHANNEL_FRAME) return "<error>";
    return std::string(buf, static_cast<std::size_t>(len));
  }
  // A client without the library's checks, as any local program could be.
  static int RawConnect(const std::string &path) {
    // SOCK_SEQPACKET keeps message boundaries, so each send is one frame; snprintf cuts a path
    // longer than sun_path instead of overrunning it.
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }
  // Expects exactly the next event to be the open of this client, whose id callers then take from
  // seen.back().conn.
  int OpenAndAccept() {
    int fd = Connect();
    std::size_t before = seen.size();
    PollFor(before + 1);
    EXPECT_EQ(seen.back().kind, plat::CHANNEL_EV_OPEN);
    return fd;
  }
  std::string SocketPath() const { return folder_ + "/VELMOR"; }

  std::string base_;
  std::string folder_;
  ChannelServer srv_;
  std::vector<int> clients_;
};

// Checks the folder is 0700 and the socket 0600, then frames both ways in order on one connection,
// and that closing the client gives a closed event and an empty server.
TEST_F(ChannelTest, FramesRoundTripInBothDirections) {
  Open(&srv_);
  struct stat st;
  ASSERT_EQ(stat(folder_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(SocketPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  int fd = OpenAndAccept();
  int conn = seen.back().conn;
  // "POKE " is 5 bytes, so biggest is exactly CHANNEL_FRAME_MAX long, the largest frame that must
  // still arrive uncut.
  const std::string biggest = "POKE " + std::string(plat::CHANNEL_FRAME_MAX - 5, 'x');
  ClientSend(fd, "CONNECT VELMOR CHESS");
  ClientSend(fd, "POKE get_version");
  ClientSend(fd, biggest);
  PollFor(4);
  EXPECT_EQ(seen[1].text, "CONNECT VELMOR CHESS");
  EXPECT_EQ(seen[2].text, "POKE get_version");
  EXPECT_EQ(seen[3].text, biggest);
  EXPECT_FALSE(seen[3].cut);
  for (int i = 1; i <= 3; i++) EXPECT_EQ(seen[i].conn, conn);

  for (const char *reply : {"ADVISE ITEM_000 version Velmor 1.0", "ACK POKE"})
    EXPECT_EQ(plat::ChannelSend(&srv_, conn, reply, static_cast<int>(std::strlen(reply))), plat::CHANNEL_OK);
  EXPECT_EQ(plat::ChannelSend(&srv_, conn, biggest.data(), static_cast<int>(biggest.size())), plat::CHANNEL_OK);
  EXPECT_EQ(ClientRead(fd), "ADVISE ITEM_000 version Velmor 1.0");
  EXPECT_EQ(ClientRead(fd), "ACK POKE");
  EXPECT_EQ(ClientRead(fd), biggest);
  // A short read that times out shows nothing beyond the three replies was sent.
  EXPECT_EQ(ClientRead(fd, 50), "<timeout>");

  close(fd);
  // Cleared so TearDown does not close fd again.
  clients_.clear();
  PollFor(5);
  EXPECT_EQ(seen[4].kind, plat::CHANNEL_EV_CLOSED);
  EXPECT_EQ(seen[4].conn, conn);
  EXPECT_EQ(plat::ChannelCount(&srv_), 0);
}

// The wait of an idle server wakes for a new client, a frame and a closed
// peer, and leaves each to the poll that follows.
TEST_F(ChannelTest, WaitWakesForEachEventWithoutTakingIt) {
  Open(&srv_);
  // With nothing pending, a zero wait returns false; a true wait later must not call Record, as
  // the empty seen shows.
  EXPECT_FALSE(plat::ChannelWait(&srv_, 0));
  int fd = Connect();
  EXPECT_TRUE(plat::ChannelWait(&srv_, 10000));
  EXPECT_TRUE(seen.empty());
  PollFor(1);
  EXPECT_EQ(seen[0].kind, plat::CHANNEL_EV_OPEN);
  // Once the poll has taken the open event, the wait has nothing left to report.
  EXPECT_FALSE(plat::ChannelWait(&srv_, 0));

  ClientSend(fd, "POKE get_version");
  EXPECT_TRUE(plat::ChannelWait(&srv_, 10000));
  EXPECT_EQ(seen.size(), 1u);
  PollFor(2);
  EXPECT_EQ(seen[1].text, "POKE get_version");

  close(fd);
  clients_.clear();
  EXPECT_TRUE(plat::ChannelWait(&srv_, 10000));
  PollFor(3);
  EXPECT_EQ(seen[2].kind, plat::CHANNEL_EV_CLOSED);
  EXPECT_FALSE(plat::ChannelWait(&srv_, 0));
}

TEST_F(ChannelTest, OverLongFrameArrivesCutAndMarked) {
  Open(&srv_);
  int fd = OpenAndAccept();
  // 5 + 4995 = 5000 bytes, above CHANNEL_FRAME_MAX, so both library senders refuse it with
  // CHANNEL_TOOLONG.
  std::string big = "POKE " + std::string(4995, 'y');
  ASSERT_EQ(big.size(), 5000u);
  // The library refuses to send it; a raw sender gets it through.
  EXPECT_EQ(plat::ChannelClientSend(fd, big.data(), 5000, 100), plat::CHANNEL_TOOLONG);
  EXPECT_EQ(plat::ChannelSend(&srv_, seen[0].conn, big.data(), 5000), plat::CHANNEL_TOOLONG);
  // A raw send on the seqpacket socket gets it through; MSG_NOSIGNAL keeps a closed peer from
  // raising SIGPIPE.
  ASSERT_EQ(send(fd, big.data(), big.size(), MSG_NOSIGNAL), 5000);
  ClientSend(fd, "POKE after");
  PollFor(3);
  EXPECT_EQ(seen[1].kind, plat::CHANNEL_EV_FRAME);
  EXPECT_TRUE(seen[1].cut);
  EXPECT_EQ(seen[1].full_len, 5000);
  // Only the first CHANNEL_FRAME_MAX bytes arrive, with cut set and full_len keeping the 5000.
  EXPECT_EQ(seen[1].text, big.substr(0, plat::CHANNEL_FRAME_MAX));
  // The connection goes on with the next frame whole.
  EXPECT_EQ(seen[2].text, "POKE after");
  EXPECT_FALSE(seen[2].cut);
}

TEST_F(ChannelTest, ClientThatNeverReadsIsDroppedAtTheCapWithoutStallingOthers) {
  Open(&srv_);
  int idle = OpenAndAccept();
  int idle_conn = seen.back().conn;
  int reader = OpenAndAccept();
  int reader_conn = seen.back().conn;
  // Both connections get tag 1, so each ChannelSendTagged below goes to both.
  plat::ChannelSetTag(&srv_, idle_conn, 1);
  plat::ChannelSetTag(&srv_, reader_conn, 1);

  int sent = 0;
  int received = 0;
  bool in_order = true;
  // Ends when the idle connection's tag falls to 0, which marks its drop, or after 10 queue
  // lengths of lines as an upper bound.
  while (plat::ChannelTag(&srv_, idle_conn) == 1 && sent < 10 * plat::CHANNEL_QUEUE_FRAMES) {
    // The 80 dots make each line large enough to fill the idle socket's buffer sooner.
    std::string line = "ADVISE ITEM_000 line " + std::to_string(sent++) + std::string(80, '.');
    plat::ChannelSendTagged(&srv_, 1, line.data(), static_cast<int>(line.size()));
    // A zero poll gives the server a turn to flush queued frames and to drop the idle client.
    plat::ChannelPoll(&srv_, 0, Record, nullptr);
    std::string got;
    while ((got = ClientRead(reader, 0)).rfind("ADVISE", 0) == 0)
      in_order &= got.rfind("ADVISE ITEM_000 line " + std::to_string(received++) + ".", 0) == 0;
  }
  // The socket's own buffer, then the capped queue, then the drop.
  EXPECT_GT(sent, plat::CHANNEL_QUEUE_FRAMES);
  EXPECT_EQ(plat::ChannelTag(&srv_, idle_conn), 0);
  // Two open events, then the idle client's closed event at index 2.
  PollFor(3);
  EXPECT_EQ(seen[2].kind, plat::CHANNEL_EV_CLOSED);
  EXPECT_EQ(seen[2].conn, idle_conn);

  // The reader got every line, in order, and is still served.
  while (received < sent && ClientRead(reader, 1000).rfind("ADVISE", 0) == 0) received++;
  EXPECT_TRUE(in_order);
  EXPECT_EQ(received, sent);
  EXPECT_EQ(plat::ChannelCount(&srv_), 1);
  EXPECT_EQ(plat::ChannelSend(&srv_, reader_conn, "ACK POKE", 8), plat::CHANNEL_OK);
  EXPECT_EQ(ClientRead(reader), "ACK POKE");

  // The dropped client finds the lines that reached it, then the end.
  std::string last;
  int got = 0;
  while ((last = ClientRead(idle, 1000)).rfind("ADVISE", 0) == 0) got++;
  EXPECT_EQ(last, "<closed>");
  EXPECT_GT(got, 0);
  EXPECT_LT(got, sent);
}

TEST_F(ChannelTest, VanishedClientGivesNoSigpipe) {
  // With the default action, any SIGPIPE from writing to a closed peer would end the test process.
  signal(SIGPIPE, SIG_DFL);
  Open(&srv_);
  int quiet = OpenAndAccept();
  int quiet_conn = seen.back().conn;
  int gone = OpenAndAccept();
  int gone_conn = seen.back().conn;
  // The first one has a queue when it goes.
  std::string line = "ADVISE ITEM_000 " + std::string(3000, 'z');
  // Sends 3000-byte frames until the socket buffer is full and at least one frame waits in the
  // server's queue.
  while (plat::ChannelQueued(&srv_, quiet_conn) == 0)
    ASSERT_EQ(plat::ChannelSend(&srv_, quiet_conn, line.data(), static_cast<int>(line.size())), plat::CHANNEL_OK);
  close(quiet);
  close(gone);
  clients_.clear();
  // The first send to a vanished peer reports CHANNEL_DROPPED; the connection is then gone, so the
  // next send to it reports CHANNEL_NOCONN.
  EXPECT_EQ(plat::ChannelSend(&srv_, gone_conn, "ACK POKE", 8), plat::CHANNEL_DROPPED);
  EXPECT_EQ(plat::ChannelSend(&srv_, quiet_conn, "ACK POKE", 8), plat::CHANNEL_DROPPED);
  EXPECT_EQ(plat::ChannelSend(&srv_, gone_conn, "ACK POKE", 8), plat::CHANNEL_NOCONN);
  // Connections dropped by a send still give their closed events to the following poll: two opens
  // plus two closes.
  PollFor(4);
  EXPECT_EQ(seen[2].kind, plat::CHANNEL_EV_CLOSED);
  EXPECT_EQ(seen[3].kind, plat::CHANNEL_EV_CLOSED);
  EXPECT_EQ(plat::ChannelCount(&srv_), 0);
}

// Each case makes the runtime folder unsafe in one way; both lock and connect must refuse with a
// one-line reason and create no lock file in the folder or through a link.
TEST_F(ChannelTest, UnsafeFoldersAreRefused) {
  const std::string elsewhere = base_ + "/elsewhere";
  struct Case {
    const char *name;
    bool needs_root;
    void (*make)(const std::string &folder, const std::string &elsewhere);
    const char *reason;
  };
  const Case cases[] = {
      {"open to all", false, [](const std::string &f, const std::string &) {
         mkdir(f.c_str(), 0700);
         chmod(f.c_str(), 0777);
       }, "open to group or others"},
      {"group bit", false, [](const std::string &f, const std::string &) {
         mkdir(f.c_str(), 0700);
         chmod(f.c_str(), 0710);
       }, "open to group or others"},
      {"another owner", true, [](const std::string &f, const std::string &) {
         mkdir(f.c_str(), 0700);
         // Changing the owner to uid 65534 needs root, so this case is skipped for other users.
         EXPECT_EQ(chown(f.c_str(), 65534, 65534), 0);
       }, "belongs to uid 65534"},
      {"symbolic link", false, [](const std::string &f, const std::string &e) {
         mkdir(e.c_str(), 0700);
         EXPECT_EQ(symlink(e.c_str(), f.c_str()), 0);
       }, "symbolic link"},
      {"plain file", false, [](const std::string &f, const std::string &) {
         FILE *file = std::fopen(f.c_str(), "w");
         std::fclose(file);
       }, "not a folder"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_root && geteuid() != 0) continue;
    std::error_code ec;
    // Each case starts from nothing, since an earlier case may have left a folder, link or file at
    // these paths.
    fs::remove_all(folder_, ec);
    fs::remove_all(elsewhere, ec);
    c.make(folder_, elsewhere);
    ChannelServer srv;
    char err[plat::CHANNEL_ERROR_MAX] = "";
    EXPECT_FALSE(plat::ChannelServerLock(&srv, "VELMOR", err));
    EXPECT_NE(std::strstr(err, c.reason), nullptr) << err;
    EXPECT_EQ(std::strchr(err, '\n'), nullptr);
    EXPECT_EQ(plat::ChannelConnect("VELMOR", err), -1);
    EXPECT_NE(std::strstr(err, c.reason), nullptr) << err;
    // Nothing was created in it or through it.
    EXPECT_FALSE(fs::exists(folder_ + "/VELMOR.lock", ec));
    EXPECT_FALSE(fs::exists(elsewhere + "/VELMOR.lock", ec));
  }
}

// A child locks and listens, reports ready through a pipe and is killed with SIGKILL, so none of
// its closing code runs and its socket file stays behind.
TEST_F(ChannelTest, StaleSocketOfAKilledServerIsReclaimed) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ChannelServer srv;
    char err[plat::CHANNEL_ERROR_MAX];
    // _exit leaves at once, skipping atexit handlers and stdio flushing inherited from the test
    // process.
    if (!plat::ChannelServerLock(&srv, "VELMOR", err) || !plat::ChannelServerListen(&srv, err)) _exit(1);
    ssize_t w = write(ready[1], "r", 1);
    (void)w;
    for (;;) pause();
  }
  // With the parent's write end closed, a child that exits without writing makes the read return 0
  // instead of blocking.
  close(ready[1]);
  char ch;
  ASSERT_EQ(read(ready[0], &ch, 1), 1);
  close(ready[0]);
  kill(pid, SIGKILL);
  int status;
  // Reaps the killed child so no zombie is left for later tests.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(fs::exists(SocketPath()));

  char err[plat::CHANNEL_ERROR_MAX] = "";
  // The leftover socket has no listener, so connecting reports no server; a new Open must then
  // reclaim the path.
  EXPECT_EQ(plat::ChannelConnect("VELMOR", err), -1);
  EXPECT_NE(std::strstr(err, "no server"), nullptr) << err;
  Open(&srv_);
  int fd = OpenAndAccept();
  ClientSend(fd, "CONNECT VELMOR CHESS");
  PollFor(2);
  EXPECT_EQ(seen[1].text, "CONNECT VELMOR CHESS");
}

TEST_F(ChannelTest, SecondServerIsRefusedAndLeavesTheFirstAlone) {
  Open(&srv_);
  struct stat before;
  ASSERT_EQ(stat(SocketPath().c_str(), &before), 0);

  ChannelServer second;
  char err[plat::CHANNEL_ERROR_MAX] = "";
  EXPECT_FALSE(plat::ChannelServerLock(&second, "VELMOR", err));
  EXPECT_NE(std::strstr(err, "another server runs"), nullptr) << err;
  plat::ChannelServerClose(&second, 0);  // refused records close harmlessly

  struct stat after;
  ASSERT_EQ(stat(SocketPath().c_str(), &after), 0);
  // An unchanged inode shows the refused server did not replace the first one's socket.
  EXPECT_EQ(after.st_ino, before.st_ino);
  int fd = OpenAndAccept();
  ClientSend(fd, "DISCONNECT");
  PollFor(2);
  EXPECT_EQ(seen[1].text, "DISCONNECT");

  // Another service is independent; after the first closes, its service is free.
  ChannelServer other;
  Open(&other, "OTHER");
  plat::ChannelServerClose(&other, 0);
  plat::ChannelServerClose(&srv_, 0);
  // Closing the first server removes its socket file, and its lock is free for the second record.
  EXPECT_FALSE(fs::exists(SocketPath()));
  Open(&second);
  plat::ChannelServerClose(&second, 0);
}

TEST_F(ChannelTest, OverLongPathsAreClearErrors) {
  // /tmp/channel-test-XXXXXX is 24 characters, so the folder alone is 125 long, beyond the
  // 108-byte sun_path on Linux.
  const std::string deep = base_ + "/" + std::string(100, 'd');
  setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
  ChannelServer srv;
  char err[plat::CHANNEL_ERROR_MAX] = "";
  EXPECT_FALSE(plat::ChannelServerLock(&srv, "VELMOR", err));
  EXPECT_NE(std::strstr(err, "socket path too long"), nullptr) << err;
  EXPECT_EQ(plat::ChannelConnect("VELMOR", err), -1);
  EXPECT_NE(std::strstr(err, "socket path too long"), nullptr) << err;
  EXPECT_FALSE(fs::exists(deep));

  // Service names cannot leave the folder.
  setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
  // Empty, a parent step, a slash and a space are each refused.
  for (const char *bad : {"", "../x", "a/b", "VELMOR CHESS"}) {
    EXPECT_FALSE(plat::ChannelServerLock(&srv, bad, err)) << bad;
    EXPECT_NE(std::strstr(err, "bad service name"), nullptr) << err;
  }
}

TEST_F(ChannelTest, CloseRemovesTheSocketWithinItsDrainBound) {
  Open(&srv_);
  int fd = OpenAndAccept();
  int conn = seen.back().conn;
  // Fill the socket and leave frames waiting in the queue.
  std::string line = "ADVISE ITEM_000 " + std::string(2000, 'q');
  // 2016-byte frames are sent until three wait in the queue behind a full socket buffer.
  while (plat::ChannelQueued(&srv_, conn) < 3)
    ASSERT_EQ(plat::ChannelSend(&srv_, conn, line.data(), static_cast<int>(line.size())), plat::CHANNEL_OK);
  auto start = std::chrono::steady_clock::now();
  // A drain bound of 200 caps how long close waits for a client that does not read.
  plat::ChannelServerClose(&srv_, 200);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(10));  // bounded, not waiting for the reader
  EXPECT_FALSE(fs::exists(SocketPath()));
  // The socket file goes but the lock file stays; only the lock itself is released, as the Open at
  // the end shows.
  EXPECT_TRUE(fs::exists(folder_ + "/VELMOR.lock"));
  std::string got;
  while ((got = ClientRead(fd)).rfind("ADVISE", 0) == 0) {
  }
  EXPECT_EQ(got, "<closed>");
  char err[plat::CHANNEL_ERROR_MAX];
  EXPECT_EQ(plat::ChannelConnect("VELMOR", err), -1);
  Open(&srv_);  // the lock was released
}

// The server of the shell reads frames inside its yield, and a command may
// yield again: a nested poll takes the following frames, each exactly once,
// and a connection closed there gives no more frames to the outer poll.
std::vector<std::string> order;

// Records closed events and frame texts; "POKE one" polls again from inside the handler, and
// "DISCONNECT" closes its own connection there.
void Nesting(ChannelServer *srv, const plat::ChannelEvent &ev, void *) {
  if (ev.kind == plat::CHANNEL_EV_CLOSED) order.push_back("closed");
  if (ev.kind != plat::CHANNEL_EV_FRAME) return;
  order.push_back(ev.text);
  if (std::strcmp(ev.text, "POKE one") == 0) plat::ChannelPoll(srv, 0, Nesting, nullptr);
  if (std::strcmp(ev.text, "DISCONNECT") == 0) plat::ChannelCloseConn(srv, ev.conn);
}

TEST_F(ChannelTest, HandlersMayPollAgainAndClose) {
  Open(&srv_);
  int fd = OpenAndAccept();
  for (const char *f : {"POKE one", "POKE two", "POKE three", "DISCONNECT", "POKE never"}) ClientSend(fd, f);
  order.clear();
  // Polls until the five expected entries are recorded; the extra poll then shows neither "POKE
  // never" nor a second closed event comes later.
  for (int i = 0; i < 20 && order.size() < 5; i++) plat::ChannelPoll(&srv_, 50, Nesting, nullptr);
  plat::ChannelPoll(&srv_, 20, Nesting, nullptr);
  const std::vector<std::string> expected = {"POKE one", "POKE two", "POKE three", "DISCONNECT", "closed"};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(ClientRead(fd), "<closed>");
}

TEST_F(ChannelTest, ConnectionsBeyondTheLimitAreRefused) {
  Open(&srv_);
  // Fills every slot, so the next client is over the limit.
  for (int i = 0; i < plat::CHANNEL_MAX_CONNS; i++) OpenAndAccept();
  int extra = Connect();
  PollFor(plat::CHANNEL_MAX_CONNS + 1);
  EXPECT_EQ(seen.back().kind, plat::CHANNEL_EV_REFUSED);
  EXPECT_EQ(ClientRead(extra), "NAK CONNECT too many connections");
  EXPECT_EQ(ClientRead(extra), "<closed>");
  EXPECT_EQ(plat::ChannelCount(&srv_), plat::CHANNEL_MAX_CONNS);
}

int OpenDescriptors() {
  // Counts entries in /proc/self/fd on Linux; the iterator's own descriptor is counted in both
  // calls, so the comparison still holds.
  return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST_F(ChannelTest, RefusedClientReadsItsRefusalWhateverItSent) {
  // A client sends its CONNECT at once, before the server takes the
  // connection, and goes on sending: a socket closed with frames unread
  // would reset the connection before the refusal is read.
  Open(&srv_);
  for (int i = 0; i < plat::CHANNEL_MAX_CONNS; i++) OpenAndAccept();
  const int descriptors = OpenDescriptors();
  // A raw socket sends before the server has taken the connection, as the comment above describes.
  int eager = RawConnect(SocketPath());
  ASSERT_GE(eager, 0);
  ClientSend(eager, "CONNECT VELMOR CHESS");
  PollFor(plat::CHANNEL_MAX_CONNS + 1);
  EXPECT_EQ(seen.back().kind, plat::CHANNEL_EV_REFUSED);
  // Further sends, around a poll, check that the refusal survives frames the server never reads.
  ClientSend(eager, "POKE get_version");
  plat::ChannelPoll(&srv_, 0, Record, nullptr);
  ClientSend(eager, "POKE get_version");
  EXPECT_EQ(ClientRead(eager), "NAK CONNECT too many connections");
  EXPECT_EQ(ClientRead(eager), "<closed>");
  // Once the client has closed, the server's socket goes too.
  close(eager);
  plat::ChannelPoll(&srv_, 0, Record, nullptr);
  // After the client closes, one poll frees the server's side of the refused socket, bringing
  // descriptors back to the earlier count.
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_EQ(plat::ChannelCount(&srv_), plat::CHANNEL_MAX_CONNS);
}

// Written only by the signal handler, hence volatile sig_atomic_t.
volatile sig_atomic_t alarms = 0;
void OnAlarm(int) { alarms = alarms + 1; }

TEST_F(ChannelTest, SignalsDoNotCutWaitsShort) {
  Open(&srv_);
  int fd = OpenAndAccept();
  struct sigaction sa{};
  sa.sa_handler = OnAlarm;  // no SA_RESTART: every wait sees EINTR
  struct sigaction old;
  sigaction(SIGALRM, &sa, &old);
  // Interval and first expiry are both 5000 µs, so about 60 alarms land within the two 150 ms
  // waits.
  itimerval every_5ms{{0, 5000}, {0, 5000}};
  setitimer(ITIMER_REAL, &every_5ms, nullptr);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ClientRead(fd, 150), "<timeout>");
  EXPECT_EQ(plat::ChannelPoll(&srv_, 150, Record, nullptr), 0);
  auto took = std::chrono::steady_clock::now() - start;
  itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  // The timer is stopped and the old action put back before the checks, so no later test gets
  // SIGALRM.
  sigaction(SIGALRM, &old, nullptr);
  EXPECT_GT(alarms, 5);
  // 150 + 150 ms with 10 ms of slack: each wait must go on for its full time after EINTR instead
  // of returning early.
  EXPECT_GE(took, std::chrono::milliseconds(290));
  ClientSend(fd, "POKE still here");
  PollFor(2);
  EXPECT_EQ(seen[1].text, "POKE still here");
}

// FrameVerb matches only an exact upper-case first word and points rest after its space, even for
// an unknown verb; "POKER x" shows the verb must end at the space.
TEST(FrameTest, VerbsAndWords) {
  struct Case {
    const char *frame;
    int verb;
    const char *rest;
  };
  const Case cases[] = {
      {"CONNECT VELMOR CHESS", plat::FRAME_CONNECT, "VELMOR CHESS"},
      {"POKE set_level fixed_depth 4", plat::FRAME_POKE, "set_level fixed_depth 4"},
      {"POKE ", plat::FRAME_POKE, ""},
      {"DISCONNECT", plat::FRAME_DISCONNECT, ""},
      {"ADVISE ITEM_000 move e7e5", plat::FRAME_ADVISE, "ITEM_000 move e7e5"},
      {"NAK POKE no conversation", plat::FRAME_NAK, "POKE no conversation"},
      {"poke lower case", plat::FRAME_UNKNOWN, "lower case"},
      {"POKER x", plat::FRAME_UNKNOWN, "x"},
      {"", plat::FRAME_UNKNOWN, ""},
  };
  for (const Case &c : cases) {
    const char *rest = nullptr;
    EXPECT_EQ(plat::FrameVerb(c.frame, &rest), c.verb) << c.frame;
    EXPECT_STREQ(rest, c.rest) << c.frame;
  }
  // Every verb's name parses back to that verb, and a null rest pointer is accepted.
  for (int v = plat::FRAME_CONNECT; v < plat::FRAME_VERB_COUNT; v++)
    EXPECT_EQ(plat::FrameVerb(plat::FrameVerbName(v), nullptr), v);
  // Room for four characters and the terminator, so "ITEM_000" is cut to "ITEM" while the return
  // value still skips the whole word.
  char word[5];
  EXPECT_STREQ(plat::FrameWord("ITEM_000 text here", word, sizeof word), "text here");
  EXPECT_STREQ(word, "ITEM");  // cut to the room
}

}  // namespace
