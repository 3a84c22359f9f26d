#include "platform/channel.h"

#include "platform/clock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

// Connection states.
enum { CONN_FREE = 0, CONN_OPEN = 1, CONN_DEAD = 2 };

static_assert(CHANNEL_FRAME_MAX <= 0xFFFF, "queued frames carry a 16-bit length");
static_assert(sizeof(sockaddr_un::sun_path) == CHANNEL_PATH_MAX, "socket path room");

constexpr int kListenBacklog = 32;
// Longest service name; keeps the paths short and the refusal texts whole.
constexpr int kServiceMax = 32;

// The channel keeps its own clock: test programs may replace the platform's.
static int64_t MonoMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Milliseconds left until deadline; -1 (no limit) stays -1.
static int Remaining(int64_t deadline, int timeout_ms) {
  if (timeout_ms < 0) return -1;
  int64_t left = deadline - MonoMs();
  return left > 0 ? static_cast<int>(left) : 0;
}

// poll() that resumes after a signal with the time that is left.
static int PollFor(pollfd *fds, int n, int timeout_ms) {
  int64_t deadline = MonoMs() + (timeout_ms > 0 ? timeout_ms : 0);
  for (;;) {
    int r = poll(fds, static_cast<nfds_t>(n), timeout_ms);
    if (r >= 0 || errno != EINTR) return r;
    timeout_ms = Remaining(deadline, timeout_ms);
  }
}

__attribute__((format(printf, 2, 3))) static void SetError(char *err, const char *fmt, ...) {
  if (!err) return;
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(err, CHANNEL_ERROR_MAX, fmt, ap);
  va_end(ap);
}

static bool ValidService(const char *service) {
  int n = 0;
  for (const char *p = service; *p; p++, n++) {
    char ch = *p;
    bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' ||
              ch == '-';
    if (!ok) return false;
  }
  return n > 0 && n <= kServiceMax;
}

bool ChannelPaths(const char *service, ChannelFiles *files, char *err) {
  if (!service || !ValidService(service)) {
    SetError(err, "bad service name \"%s\" (letters, digits, '_' and '-', at most %d)", service ? service : "",
             kServiceMax);
    return false;
  }
  // An XDG_RUNTIME_DIR that is not absolute is ignored, as the base
  // directory rules ask.
  const char *xdg = std::getenv("XDG_RUNTIME_DIR");
  char folder[4096];
  if (xdg && xdg[0] == '/') {
    std::size_t n = std::strlen(xdg);
    while (n > 1 && xdg[n - 1] == '/') n--;
    if (n > sizeof folder - 16) n = sizeof folder - 16;
    std::snprintf(folder, sizeof folder, "%.*s/velmor", static_cast<int>(n), xdg);
  } else {
    std::snprintf(folder, sizeof folder, "/tmp/velmor-%u", static_cast<unsigned>(geteuid()));
  }
  std::size_t folder_len = std::strlen(folder);
  std::size_t service_len = std::strlen(service);
  std::size_t need = folder_len + 1 + service_len;
  if (need >= CHANNEL_PATH_MAX) {
    SetError(err, "socket path too long (%zu bytes, at most %d): %s/%s", need, CHANNEL_PATH_MAX - 1, folder,
             service);
    return false;
  }
  std::memcpy(files->folder, folder, folder_len + 1);
  std::memcpy(files->socket_path, folder, folder_len);
  files->socket_path[folder_len] = '/';
  std::memcpy(files->socket_path + folder_len + 1, service, service_len + 1);
  std::memcpy(files->lock_path, files->socket_path, need);
  std::memcpy(files->lock_path + need, ".lock", 6);
  return true;
}

// The folder must be a real folder of this user that nobody else may enter.
static bool CheckFolder(const char *folder, char *err) {
  struct stat st;
  if (lstat(folder, &st) != 0) {
    SetError(err, "cannot inspect the folder %s: %s", folder, std::strerror(errno));
    return false;
  }
  if (S_ISLNK(st.st_mode)) {
    SetError(err, "refused: %s is a symbolic link, not a private folder", folder);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    SetError(err, "refused: %s is not a folder", folder);
    return false;
  }
  if (st.st_uid != geteuid()) {
    SetError(err, "refused: the folder %s belongs to uid %u, not to uid %u", folder, static_cast<unsigned>(st.st_uid),
             static_cast<unsigned>(geteuid()));
    return false;
  }
  if (st.st_mode & 077) {
    SetError(err, "refused: the folder %s is open to group or others (mode %03o)", folder,
             static_cast<unsigned>(st.st_mode & 0777));
    return false;
  }
  return true;
}

bool ChannelServerLock(ChannelServer *srv, const char *service, char *err) {
  *srv = ChannelServer{};
  ChannelFiles files;
  if (!ChannelPaths(service, &files, err)) return false;
  if (mkdir(files.folder, 0700) != 0 && errno != EEXIST) {
    SetError(err, "cannot create the folder %s: %s", files.folder, std::strerror(errno));
    return false;
  }
  if (!CheckFolder(files.folder, err)) return false;
  int fd;
  do fd = open(files.lock_path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    SetError(err, "cannot open the lock file %s: %s", files.lock_path, std::strerror(errno));
    return false;
  }
  int r;
  do r = flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    int e = errno;
    close(fd);
    if (e == EWOULDBLOCK)
      SetError(err, "another server runs for the service %s (%s is locked)", service, files.lock_path);
    else
      SetError(err, "cannot lock %s: %s", files.lock_path, std::strerror(e));
    return false;
  }
  srv->lock_fd = fd;
  std::memcpy(srv->socket_path, files.socket_path, sizeof srv->socket_path);
  return true;
}

bool ChannelServerListen(ChannelServer *srv, char *err) {
  if (srv->lock_fd < 0) {
    SetError(err, "the service is not locked");
    return false;
  }
  // Under the lock, a socket file left behind can only be a dead server's.
  if (unlink(srv->socket_path) != 0 && errno != ENOENT) {
    SetError(err, "cannot remove the stale socket %s: %s", srv->socket_path, std::strerror(errno));
    return false;
  }
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    SetError(err, "cannot create a socket: %s", std::strerror(errno));
    return false;
  }
  // Linux takes the socket file's mode from the socket's inode at bind.
  // This only spares the file a moment with the umask's mode inside the
  // private folder; the chmod after bind is what makes sure of 0600, so a
  // failure here may pass.
  (void)fchmod(fd, 0600);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, srv->socket_path, sizeof addr.sun_path);
  if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
    SetError(err, "cannot bind %s: %s", srv->socket_path, std::strerror(errno));
    close(fd);
    return false;
  }
  if (chmod(srv->socket_path, 0600) != 0) {
    SetError(err, "cannot make %s private: %s", srv->socket_path, std::strerror(errno));
    close(fd);
    unlink(srv->socket_path);
    return false;
  }
  if (listen(fd, kListenBacklog) != 0) {
    SetError(err, "cannot listen on %s: %s", srv->socket_path, std::strerror(errno));
    close(fd);
    unlink(srv->socket_path);
    return false;
  }
  srv->listen_fd = fd;
  return true;
}

static bool ValidConn(const ChannelServer *srv, int conn) {
  return conn >= 0 && conn < CHANNEL_MAX_CONNS && srv->conn[conn].state == CONN_OPEN;
}

// Closes a connection at once; its CLOSED event is reported by the next poll.
static void Drop(ChannelConn *c) {
  close(c->fd);
  std::free(c->queue);
  c->fd = -1;
  c->queue = nullptr;
  c->q_head = c->q_tail = c->q_frames = 0;
  c->state = CONN_DEAD;
}

// Sends one frame without waiting: 1 sent, 0 the peer has no room, -1 the
// peer is gone.
static int SendNow(int fd, const char *text, int len) {
  for (;;) {
    ssize_t n = send(fd, text, static_cast<std::size_t>(len), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return 1;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  }
}

// Sends queued frames until the queue is empty or the peer is full; false
// when the peer is gone.
static bool Flush(ChannelConn *c) {
  while (c->q_frames > 0) {
    const unsigned char *head = reinterpret_cast<const unsigned char *>(c->queue + c->q_head);
    int len = head[0] | (head[1] << 8);
    int r = SendNow(c->fd, c->queue + c->q_head + 2, len);
    if (r < 0) return false;
    if (r == 0) return true;
    c->q_head += 2 + len;
    c->q_frames--;
  }
  c->q_head = c->q_tail = 0;
  return true;
}

// Queues one frame: 2-byte little-endian length, then the text. False when
// the queue is over its cap.
static bool Enqueue(ChannelConn *c, const char *text, int len) {
  int need = 2 + len;
  if (c->q_frames >= CHANNEL_QUEUE_FRAMES) return false;
  if (c->q_tail + need > CHANNEL_QUEUE_BYTES) {
    std::memmove(c->queue, c->queue + c->q_head, static_cast<std::size_t>(c->q_tail - c->q_head));
    c->q_tail -= c->q_head;
    c->q_head = 0;
    if (c->q_tail + need > CHANNEL_QUEUE_BYTES) return false;
  }
  c->queue[c->q_tail] = static_cast<char>(len & 0xFF);
  c->queue[c->q_tail + 1] = static_cast<char>(len >> 8);
  std::memcpy(c->queue + c->q_tail + 2, text, static_cast<std::size_t>(len));
  c->q_tail += need;
  c->q_frames++;
  return true;
}

int ChannelSend(ChannelServer *srv, int conn, const char *text, int len) {
  if (!ValidConn(srv, conn)) return CHANNEL_NOCONN;
  if (len <= 0 || len > CHANNEL_FRAME_MAX) return len <= 0 ? CHANNEL_ERROR : CHANNEL_TOOLONG;
  ChannelConn *c = &srv->conn[conn];
  // Earlier frames go first.
  if (c->q_frames > 0 && !Flush(c)) {
    Drop(c);
    return CHANNEL_DROPPED;
  }
  if (c->q_frames == 0) {
    int r = SendNow(c->fd, text, len);
    if (r > 0) return CHANNEL_OK;
    if (r < 0) {
      Drop(c);
      return CHANNEL_DROPPED;
    }
  }
  if (!Enqueue(c, text, len)) {
    Drop(c);
    return CHANNEL_DROPPED;
  }
  return CHANNEL_OK;
}

int ChannelSendTagged(ChannelServer *srv, int bits, const char *text, int len) {
  int taken = 0;
  for (int i = 0; i < CHANNEL_MAX_CONNS; i++)
    if (srv->conn[i].state == CONN_OPEN && (srv->conn[i].tag & bits) && ChannelSend(srv, i, text, len) == CHANNEL_OK)
      taken++;
  return taken;
}

void ChannelSetTag(ChannelServer *srv, int conn, int tag) {
  if (ValidConn(srv, conn)) srv->conn[conn].tag = tag;
}

int ChannelTag(const ChannelServer *srv, int conn) { return ValidConn(srv, conn) ? srv->conn[conn].tag : 0; }

int ChannelCount(const ChannelServer *srv) {
  int n = 0;
  for (const ChannelConn &c : srv->conn) n += c.state == CONN_OPEN;
  return n;
}

int ChannelQueued(const ChannelServer *srv, int conn) { return ValidConn(srv, conn) ? srv->conn[conn].q_frames : 0; }

void ChannelCloseConn(ChannelServer *srv, int conn) {
  if (!ValidConn(srv, conn)) return;
  Flush(&srv->conn[conn]);
  Drop(&srv->conn[conn]);
}

static void Report(ChannelServer *srv, ChannelHandler handler, void *ctx, int kind, int conn, const char *text, int len,
                   int full_len, bool cut, int *events) {
  ChannelEvent ev{kind, conn, text, len, full_len, cut};
  (*events)++;
  if (handler) handler(srv, ev, ctx);
}

// Reports the connections closed since the last poll and frees their slots.
static void ReportClosed(ChannelServer *srv, ChannelHandler handler, void *ctx, int *events) {
  for (int i = 0; i < CHANNEL_MAX_CONNS; i++) {
    if (srv->conn[i].state != CONN_DEAD) continue;
    srv->conn[i] = ChannelConn{};
    Report(srv, handler, ctx, CHANNEL_EV_CLOSED, i, "", 0, 0, false, events);
  }
}

// Receives one packet into buf (CHANNEL_FRAME_MAX + 1 bytes): its length
// as sent (more than CHANNEL_FRAME_MAX when it was cut), 0 at the end of
// the stream, -1 for nothing waiting, -2 for an error.
static int ReceiveFrame(int fd, char *buf) {
  for (;;) {
    iovec io{buf, CHANNEL_FRAME_MAX};
    msghdr msg{};
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    ssize_t n = recvmsg(fd, &msg, MSG_TRUNC | MSG_DONTWAIT);
    if (n >= 0) {
      buf[n < CHANNEL_FRAME_MAX ? n : CHANNEL_FRAME_MAX] = '\0';
      return static_cast<int>(n);
    }
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? -1 : -2;
  }
}

// Reads and drops what a refused peer has sent, at most a poll's worth of
// frames; true when the peer has closed (or its socket failed).
static bool DiscardInput(int fd) {
  char buf[CHANNEL_FRAME_MAX + 1];
  for (int k = 0; k < CHANNEL_FRAMES_PER_POLL; k++) {
    int n = ReceiveFrame(fd, buf);
    if (n == -1) return false;
    if (n <= 0) return true;
  }
  return false;
}

static void EndRefused(ChannelRefused *r) {
  DiscardInput(r->fd);
  close(r->fd);
  *r = ChannelRefused{};
}

// Keeps a refused socket until its peer closes or its time is up.
static void KeepRefused(ChannelServer *srv, int fd) {
  ChannelRefused *slot = &srv->refused[0];
  for (ChannelRefused &r : srv->refused) {
    if (r.fd < 0) {
      slot = &r;
      break;
    }
    if (r.until_ms < slot->until_ms) slot = &r;
  }
  if (slot->fd >= 0) EndRefused(slot);
  slot->fd = fd;
  slot->until_ms = MonoMs() + CHANNEL_REFUSED_LINGER_MS;
}

// Closes the refused sockets whose peer has closed or whose time is up.
static void ServeRefused(ChannelServer *srv) {
  const int64_t now = MonoMs();
  for (ChannelRefused &r : srv->refused) {
    if (r.fd < 0) continue;
    if (DiscardInput(r.fd) || now >= r.until_ms) EndRefused(&r);
  }
}

// Sends the refusal frame (the fresh socket has room for it) and the end of
// the stream; the socket is closed once the peer has read them.
static void Refuse(ChannelServer *srv, int fd, const char *reason, ChannelHandler handler, void *ctx, int *events) {
  char frame[CHANNEL_ERROR_MAX];
  int n = std::snprintf(frame, sizeof frame, "NAK CONNECT %s", reason);
  SendNow(fd, frame, n);
  shutdown(fd, SHUT_WR);
  if (DiscardInput(fd))
    close(fd);
  else
    KeepRefused(srv, fd);
  Report(srv, handler, ctx, CHANNEL_EV_REFUSED, -1, reason, static_cast<int>(std::strlen(reason)),
         static_cast<int>(std::strlen(reason)), false, events);
}

static void AcceptAll(ChannelServer *srv, ChannelHandler handler, void *ctx, int *events) {
  while (srv->listen_fd >= 0) {
    int fd = accept4(srv->listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    char reason[128];
    ucred cred{};
    socklen_t cred_len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &cred_len) != 0) {
      Refuse(srv, fd, "peer credentials unknown", handler, ctx, events);
      continue;
    }
    if (cred.uid != geteuid()) {
      std::snprintf(reason, sizeof reason, "peer uid %u is not the server's uid %u", static_cast<unsigned>(cred.uid),
                    static_cast<unsigned>(geteuid()));
      Refuse(srv, fd, reason, handler, ctx, events);
      continue;
    }
    int slot = 0;
    while (slot < CHANNEL_MAX_CONNS && srv->conn[slot].state != CONN_FREE) slot++;
    if (slot == CHANNEL_MAX_CONNS) {
      Refuse(srv, fd, "too many connections", handler, ctx, events);
      continue;
    }
    char *queue = static_cast<char *>(std::malloc(CHANNEL_QUEUE_BYTES));
    if (!queue) {
      Refuse(srv, fd, "out of memory", handler, ctx, events);
      continue;
    }
    ChannelConn &c = srv->conn[slot];
    c = ChannelConn{};
    c.state = CONN_OPEN;
    c.fd = fd;
    c.queue = queue;
    Report(srv, handler, ctx, CHANNEL_EV_OPEN, slot, "", 0, 0, false, events);
  }
}

// Takes the frames waiting on one connection. A packet of length 0 is the
// end of the stream: frames are never empty.
static void ReadFrames(ChannelServer *srv, int slot, int fd, ChannelHandler handler, void *ctx, int *events) {
  char buf[CHANNEL_FRAME_MAX + 1];
  for (int k = 0; k < CHANNEL_FRAMES_PER_POLL; k++) {
    ChannelConn *c = &srv->conn[slot];
    if (c->state != CONN_OPEN || c->fd != fd) return;
    int n = ReceiveFrame(fd, buf);
    if (n == -1) return;
    if (n <= 0) {
      Drop(c);
      return;
    }
    int len = n < CHANNEL_FRAME_MAX ? n : CHANNEL_FRAME_MAX;
    Report(srv, handler, ctx, CHANNEL_EV_FRAME, slot, buf, len, n, n > CHANNEL_FRAME_MAX, events);
  }
}

// The descriptors a poll watches: the listener (slot -1) and every open
// connection, for writing too while its queue holds frames.
static int WatchedFds(const ChannelServer *srv, pollfd *fds, int *slot_of) {
  int n = 0;
  if (srv->listen_fd >= 0) {
    fds[n] = pollfd{srv->listen_fd, POLLIN, 0};
    slot_of[n++] = -1;
  }
  for (int i = 0; i < CHANNEL_MAX_CONNS; i++) {
    const ChannelConn &c = srv->conn[i];
    if (c.state != CONN_OPEN) continue;
    fds[n] = pollfd{c.fd, static_cast<short>(POLLIN | (c.q_frames > 0 ? POLLOUT : 0)), 0};
    slot_of[n++] = i;
  }
  return n;
}

bool ChannelWait(const ChannelServer *srv, int timeout_ms) {
  for (const ChannelConn &c : srv->conn)
    if (c.state == CONN_DEAD) return true;
  pollfd fds[1 + CHANNEL_MAX_CONNS];
  int slot_of[1 + CHANNEL_MAX_CONNS];
  const int n = WatchedFds(srv, fds, slot_of);
  if (n == 0) {
    SleepMs(timeout_ms);
    return false;
  }
  return PollFor(fds, n, timeout_ms) > 0;
}

int ChannelPoll(ChannelServer *srv, int timeout_ms, ChannelHandler handler, void *ctx) {
  int events = 0;
  ServeRefused(srv);
  ReportClosed(srv, handler, ctx, &events);
  if (events > 0) timeout_ms = 0;

  pollfd fds[1 + CHANNEL_MAX_CONNS];
  int slot_of[1 + CHANNEL_MAX_CONNS];
  const int n = WatchedFds(srv, fds, slot_of);
  if (n == 0 || PollFor(fds, n, timeout_ms) <= 0) return events;

  // The handlers may close, drop and reopen connections meanwhile: each
  // step checks that the slot still holds the descriptor that was polled.
  for (int k = 0; k < n; k++)
    if (slot_of[k] < 0 && (fds[k].revents & POLLIN)) AcceptAll(srv, handler, ctx, &events);
  for (int k = 0; k < n; k++)
    if (slot_of[k] >= 0 && (fds[k].revents & (POLLIN | POLLHUP | POLLERR)))
      ReadFrames(srv, slot_of[k], fds[k].fd, handler, ctx, &events);
  for (int k = 0; k < n; k++) {
    ChannelConn *c = slot_of[k] >= 0 ? &srv->conn[slot_of[k]] : nullptr;
    if (c && c->state == CONN_OPEN && c->fd == fds[k].fd && c->q_frames > 0 && !Flush(c)) Drop(c);
  }
  ReportClosed(srv, handler, ctx, &events);
  return events;
}

void ChannelServerClose(ChannelServer *srv, int drain_ms) {
  if (srv->listen_fd >= 0) {
    unlink(srv->socket_path);
    close(srv->listen_fd);
    srv->listen_fd = -1;
  }
  int64_t deadline = MonoMs() + (drain_ms > 0 ? drain_ms : 0);
  for (;;) {
    pollfd fds[CHANNEL_MAX_CONNS];
    int slot_of[CHANNEL_MAX_CONNS];
    int n = 0;
    for (int i = 0; i < CHANNEL_MAX_CONNS; i++) {
      ChannelConn &c = srv->conn[i];
      if (c.state != CONN_OPEN || c.q_frames == 0) continue;
      fds[n] = pollfd{c.fd, POLLOUT, 0};
      slot_of[n++] = i;
    }
    int left = Remaining(deadline, 0);
    if (n == 0 || left == 0 || PollFor(fds, n, left) <= 0) break;
    for (int k = 0; k < n; k++)
      if (fds[k].revents && !Flush(&srv->conn[slot_of[k]])) Drop(&srv->conn[slot_of[k]]);
  }
  for (ChannelConn &c : srv->conn) {
    if (c.state == CONN_OPEN) Drop(&c);
    c = ChannelConn{};
  }
  for (ChannelRefused &r : srv->refused)
    if (r.fd >= 0) EndRefused(&r);
  if (srv->lock_fd >= 0) close(srv->lock_fd);
  srv->lock_fd = -1;
}

int ChannelConnect(const char *service, char *err) {
  ChannelFiles files;
  if (!ChannelPaths(service, &files, err)) return -1;
  struct stat st;
  if (lstat(files.folder, &st) != 0 && errno == ENOENT) {
    SetError(err, "no server for the service %s (no folder %s)", service, files.folder);
    return -1;
  }
  if (!CheckFolder(files.folder, err)) return -1;
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    SetError(err, "cannot create a socket: %s", std::strerror(errno));
    return -1;
  }
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, files.socket_path, sizeof addr.sun_path);
  int r = connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
  // A local connect that a signal interrupted completes on its own.
  while (r != 0 && errno == EINTR) {
    r = connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    if (r != 0 && errno == EISCONN) r = 0;
  }
  if (r != 0) {
    int e = errno;
    close(fd);
    if (e == ENOENT || e == ECONNREFUSED)
      SetError(err, "no server for the service %s (%s)", service, files.socket_path);
    else if (e == EAGAIN)
      SetError(err, "the server of %s takes no more connections now", service);
    else
      SetError(err, "cannot connect to %s: %s", files.socket_path, std::strerror(e));
    return -1;
  }
  ucred cred{};
  socklen_t cred_len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &cred_len) != 0 || cred.uid != geteuid()) {
    SetError(err, "refused: the server of %s runs as uid %u, not as uid %u", service, static_cast<unsigned>(cred.uid),
             static_cast<unsigned>(geteuid()));
    close(fd);
    return -1;
  }
  return fd;
}

// Waits until fd is ready for what is asked, or the deadline; false when
// the time is up. An error counts as ready: the next call reports it.
static bool WaitFor(int fd, short what, int64_t deadline, int timeout_ms) {
  pollfd p{fd, what, 0};
  int left = Remaining(deadline, timeout_ms);
  return left != 0 && PollFor(&p, 1, left) != 0;
}

int ChannelClientSend(int fd, const char *text, int len, int timeout_ms) {
  if (len <= 0 || len > CHANNEL_FRAME_MAX) return len <= 0 ? CHANNEL_ERROR : CHANNEL_TOOLONG;
  int64_t deadline = MonoMs() + (timeout_ms > 0 ? timeout_ms : 0);
  for (;;) {
    int r = SendNow(fd, text, len);
    if (r > 0) return CHANNEL_OK;
    if (r < 0) return errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN ? CHANNEL_CLOSED : CHANNEL_ERROR;
    if (!WaitFor(fd, POLLOUT, deadline, timeout_ms)) return CHANNEL_TIMEOUT;
  }
}

int ChannelClientRead(int fd, char *buf, int timeout_ms, int *len, int *full_len) {
  int64_t deadline = MonoMs() + (timeout_ms > 0 ? timeout_ms : 0);
  for (;;) {
    int n = ReceiveFrame(fd, buf);
    if (n > 0) {
      *len = n < CHANNEL_FRAME_MAX ? n : CHANNEL_FRAME_MAX;
      if (full_len) *full_len = n;
      return CHANNEL_FRAME;
    }
    if (n == 0) return CHANNEL_CLOSED;
    if (n == -2) return errno == ECONNRESET ? CHANNEL_CLOSED : CHANNEL_ERROR;
    if (!WaitFor(fd, POLLIN, deadline, timeout_ms)) return CHANNEL_TIMEOUT;
  }
}

void ChannelClientClose(int fd) {
  if (fd >= 0) close(fd);
}

// Verb names, indexed by FRAME_...
static const char *const kVerbNames[FRAME_VERB_COUNT] = {
    "", "CONNECT", "ADVSTART", "ADVSTOP", "POKE", "REQUEST", "EXECUTE", "DISCONNECT", "ACK", "NAK", "ADVISE",
};

int FrameVerb(const char *text, const char **rest) {
  const char *end = std::strchr(text, ' ');
  std::size_t n = end ? static_cast<std::size_t>(end - text) : std::strlen(text);
  if (rest) *rest = end ? end + 1 : text + n;
  for (int v = 1; v < FRAME_VERB_COUNT; v++)
    if (std::strlen(kVerbNames[v]) == n && std::memcmp(kVerbNames[v], text, n) == 0) return v;
  return FRAME_UNKNOWN;
}

const char *FrameVerbName(int verb) { return verb > 0 && verb < FRAME_VERB_COUNT ? kVerbNames[verb] : "UNKNOWN"; }

const char *FrameWord(const char *text, char *word, int size) {
  const char *end = std::strchr(text, ' ');
  int n = end ? static_cast<int>(end - text) : static_cast<int>(std::strlen(text));
  int k = n < size - 1 ? n : size - 1;
  if (size > 0) {
    std::memcpy(word, text, static_cast<std::size_t>(k > 0 ? k : 0));
    word[k > 0 ? k : 0] = '\0';
  }
  return end ? end + 1 : text + n;
}

}  // namespace plat
