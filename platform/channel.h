// Local channel: one Unix-domain SOCK_SEQPACKET socket per service, through
// which a client program drives a server program on the same machine and
// for the same user. Never TCP.
//
// Files: the private folder $XDG_RUNTIME_DIR/velmor/ (else /tmp/velmor-<uid>/),
// mode 0700, holds the socket "<SERVICE>" (mode 0600) and the lock file
// "<SERVICE>.lock". A folder that is a link, belongs to another user or has
// group or other bits is refused, never repaired.
//
// One packet carries one frame: a text of at most CHANNEL_FRAME_MAX bytes,
// no NUL, no line end, "VERB arguments":
//   client to server  CONNECT service topic | ADVSTART topic item |
//                     ADVSTOP topic item | POKE text | REQUEST item |
//                     EXECUTE text | DISCONNECT
//   server to client  ACK verb | NAK verb reason | ADVISE item text
// A server sends all replies to a POKE before the POKE's ACK.
//
// The server side runs on the caller's thread and never blocks on a client:
// the listener and all connections are served by one ChannelPoll call, every
// send is non-blocking (MSG_NOSIGNAL, so a vanished peer is an error, not
// SIGPIPE) and what the peer cannot take at once waits in a capped queue of
// its connection; a peer over the cap is dropped. Each connection's peer
// must run as the same user as the server (SO_PEERCRED): any other gets the
// frame "NAK CONNECT ..." and the end of the stream (so does a peer beyond
// CHANNEL_MAX_CONNS).
#pragma once
#include <cstddef>

namespace plat {

// Largest frame, both directions.
constexpr int CHANNEL_FRAME_MAX = 4096;
// Connections served at once; a further client is refused.
constexpr int CHANNEL_MAX_CONNS = 16;
// Per connection: what may wait for the peer beyond the socket's own buffer.
constexpr int CHANNEL_QUEUE_BYTES = 256 * 1024;
constexpr int CHANNEL_QUEUE_FRAMES = 1024;
// Frames taken from one connection by one ChannelPoll (keeps a yield short).
constexpr int CHANNEL_FRAMES_PER_POLL = 64;
// A refused peer gets its "NAK CONNECT" and the end of the stream; its
// socket stays open, and what it sends is read and dropped, until it closes
// or this time is up: closing a socket with frames unread would reset the
// connection, and the peer would lose the refusal before it read it. At
// most this many refused sockets wait so; a further one ends the oldest.
constexpr int CHANNEL_REFUSED_LINGER_MS = 1000;
constexpr int CHANNEL_MAX_REFUSED = 16;
// Room for the texts of a socket path and of an error.
constexpr int CHANNEL_PATH_MAX = 108;  // sun_path, with its NUL
constexpr int CHANNEL_ERROR_MAX = 320;

// Results.
enum {
  CHANNEL_OK = 0,
  CHANNEL_FRAME = 1,      // client read: a frame was taken
  CHANNEL_TIMEOUT = 2,    // client read or send: nothing within the time
  CHANNEL_CLOSED = 3,     // the peer has closed (or the connection was dropped)
  CHANNEL_TOOLONG = 4,    // send: a frame over CHANNEL_FRAME_MAX
  CHANNEL_DROPPED = 5,    // server send: the peer was over its cap and is closed now
  CHANNEL_NOCONN = 6,     // server send: no open connection with that number
  CHANNEL_ERROR = -1,
};

// Events that ChannelPoll hands to the server's handler.
enum {
  CHANNEL_EV_OPEN = 1,     // a connection was accepted (peer checked)
  CHANNEL_EV_FRAME = 2,    // a frame arrived on a connection
  CHANNEL_EV_CLOSED = 3,   // a connection is gone (peer closed, dropped, or closed by the server)
  CHANNEL_EV_REFUSED = 4,  // a peer was refused and closed; text says why (no connection number)
};

struct ChannelEvent {
  int kind;      // CHANNEL_EV_...
  int conn;      // connection number 0..CHANNEL_MAX_CONNS-1; -1 for REFUSED
  // FRAME: the frame, NUL-terminated, valid during the call. A frame over
  // CHANNEL_FRAME_MAX arrives cut to CHANNEL_FRAME_MAX bytes with cut set
  // and full_len its length as sent. REFUSED: the reason.
  const char *text;
  int len;
  int full_len;
  bool cut;
};

struct ChannelConn {
  int state = 0;  // internal: free, open, or closed with its CLOSED event pending
  int fd = -1;
  int tag = 0;    // the server's own bits (for example "has an advise loop")
  char *queue = nullptr;  // CHANNEL_QUEUE_BYTES: frames as 2-byte length + text
  int q_head = 0;
  int q_tail = 0;
  int q_frames = 0;
};

// A refused peer's socket while its refusal is on its way (internal).
struct ChannelRefused {
  int fd = -1;
  long long until_ms = 0;  // monotonic milliseconds
};

struct ChannelServer {
  int lock_fd = -1;
  int listen_fd = -1;
  char socket_path[CHANNEL_PATH_MAX] = {};
  ChannelConn conn[CHANNEL_MAX_CONNS];
  ChannelRefused refused[CHANNEL_MAX_REFUSED];
};

using ChannelHandler = void (*)(ChannelServer *srv, const ChannelEvent &ev, void *ctx);

// The files of a service.
struct ChannelFiles {
  char folder[CHANNEL_PATH_MAX];
  char socket_path[CHANNEL_PATH_MAX];
  char lock_path[CHANNEL_PATH_MAX + 8];
};

// Paths of a service's files. Service names are letters, digits, '_' and
// '-'. Creates nothing. False with a one-line reason in err (for example a
// socket path longer than sun_path allows).
[[nodiscard]] bool ChannelPaths(const char *service, ChannelFiles *files, char *err);

// Server, step 1: creates or checks the folder and takes the service's lock,
// before the server touches any other file. False with the reason in err
// ("another server runs ..." when the lock is held).
[[nodiscard]] bool ChannelServerLock(ChannelServer *srv, const char *service, char *err);
// Server, step 2: removes a stale socket, binds and listens.
[[nodiscard]] bool ChannelServerListen(ChannelServer *srv, char *err);
// Serves the listener and every connection, waiting at most timeout_ms
// (0: not at all) for something to happen: accepts and checks new peers,
// sends queued frames, reads frames, and reports each as an event to
// handler, in arrival order per connection. The handler may send, close
// connections and call ChannelPoll again. Returns the number of events.
int ChannelPoll(ChannelServer *srv, int timeout_ms, ChannelHandler handler, void *ctx);
// Waits at most timeout_ms until ChannelPoll would have something to do (a
// new client, a frame or a closed peer, a queue the peer can take now),
// without doing it. True when something is ready.
bool ChannelWait(const ChannelServer *srv, int timeout_ms);
// Sends one frame to a connection, or queues it when the peer cannot take
// it now. CHANNEL_OK, CHANNEL_DROPPED (the peer was over the cap or has
// vanished; its CLOSED event follows), CHANNEL_TOOLONG or CHANNEL_NOCONN.
[[nodiscard]] int ChannelSend(ChannelServer *srv, int conn, const char *text, int len);
// Sends a frame to every open connection whose tag has any of the bits;
// returns how many took it.
int ChannelSendTagged(ChannelServer *srv, int bits, const char *text, int len);
void ChannelSetTag(ChannelServer *srv, int conn, int tag);
int ChannelTag(const ChannelServer *srv, int conn);
// Open connections, and frames waiting in a connection's queue.
int ChannelCount(const ChannelServer *srv);
int ChannelQueued(const ChannelServer *srv, int conn);
// Closes a connection after one last attempt to send its queue (frames
// the peer cannot take at once are lost); its CLOSED event follows.
void ChannelCloseConn(ChannelServer *srv, int conn);
// Ends the server: removes the socket, so no new client can come; sends
// what waits in the queues for at most drain_ms; closes every connection
// and releases the lock. The lock file stays (removing it could let two
// servers lock two different files). Safe on a record that never opened.
void ChannelServerClose(ChannelServer *srv, int drain_ms);

// Client: connects to the service's server. The folder must pass the same
// checks as for the server, and the server must run as this user. Returns
// the socket, or -1 with the reason in err.
[[nodiscard]] int ChannelConnect(const char *service, char *err);
// Sends one frame, waiting at most timeout_ms for room.
[[nodiscard]] int ChannelClientSend(int fd, const char *text, int len, int timeout_ms);
// Reads one frame into buf (CHANNEL_FRAME_MAX + 1 bytes, NUL-terminated),
// waiting at most timeout_ms (-1: no limit). CHANNEL_FRAME with *len (and
// *full_len, more than *len for a frame that was cut), CHANNEL_TIMEOUT,
// CHANNEL_CLOSED or CHANNEL_ERROR.
[[nodiscard]] int ChannelClientRead(int fd, char *buf, int timeout_ms, int *len, int *full_len = nullptr);
void ChannelClientClose(int fd);

// Frame verbs.
enum {
  FRAME_UNKNOWN = 0,
  FRAME_CONNECT,
  FRAME_ADVSTART,
  FRAME_ADVSTOP,
  FRAME_POKE,
  FRAME_REQUEST,
  FRAME_EXECUTE,
  FRAME_DISCONNECT,
  FRAME_ACK,
  FRAME_NAK,
  FRAME_ADVISE,
  FRAME_VERB_COUNT
};
// The verb of a frame (compared exactly, upper case); *rest points after
// the verb and the one blank that follows it ("" when there is nothing).
int FrameVerb(const char *text, const char **rest);
const char *FrameVerbName(int verb);
// Splits the first word off text: copies it into word (cut to size - 1)
// and returns what follows the blank after it.
const char *FrameWord(const char *text, char *word, int size);

}  // namespace plat
