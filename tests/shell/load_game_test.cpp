// "load_game" refuses a game that is not in the file, by the game library's
// word for it, and loads a game that is there whatever became of its moves;
// it opens the file once.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/shell/shell_harness.h"

using namespace shelltest;
using Lines = std::vector<std::string>;

namespace {

class ShellLoadGame : public ShellTest {};

constexpr const char* START = "position rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

TEST_F(ShellLoadGame, AGameThatIsThereLoadsAndOneThatIsNotIsRefused) {
  // A game whose tags are all as a new game's, and whose one move is not
  // legal: it loads up to that move, which is said.
  WriteFile("bad move.pgn", "[Event \"?\"]\n[Site \"?\"]\n\n1. e5 *\n");
  WriteFile("no moves.pgn", "[Event \"?\"]\n[TimeControl \"40/300\"]\n\n*\n");
  WriteFile("untagged.pgn", "1. e4 e5 *\n");
  WriteFile("notes.txt", "a file of notes\nand no game\n");
  WriteFile("comment only.pgn", "{a comment and nothing else}\n");
  const Lines game = {"make_move d2d4", "set_comment mine"};
  struct Case {
    std::string command;
    Lines replies;
  };
  const std::vector<Case> cases = {
      {"load_game \"bad move.pgn\"\nget_comment",
       {"idle", START, "ply 0",
        "message load_game: game 1 of bad move.pgn stops at a move that is not legal: 0 half-moves loaded",
        "comment "}},
      {"load_game \"no moves.pgn\"\nget_level", {"idle", START, "ply 0", "level tournament 40 300.0"}},
      {"load_game \"no moves.pgn\" 2\nget_comment", {"error load_game: no game 2 in no moves.pgn: game kept",
                                                     "comment mine"}},
      // What stands before the first tag line is game 1, and game 0 alone.
      {"load_game untagged.pgn 0",
       {"idle", "position rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6", "ply 2"}},
      {"load_game untagged.pgn 2\nget_comment", {"error load_game: no game 2 in untagged.pgn: game kept",
                                                 "comment mine"}},
      {"load_game notes.txt\nget_comment", {"error load_game: no game 1 in notes.txt: game kept", "comment mine"}},
      {"load_game \"comment only.pgn\"\nget_comment",
       {"error load_game: no game 1 in comment only.pgn: game kept", "comment mine"}},
      {"load_game untagged.pgn -1\nget_comment",
       {"error load_game: the game number must be 0 to 2147483647, not -1", "comment mine"}},
      {"load_game untagged.pgn 1x\nget_comment",
       {"error load_game: the game number must be 0 to 2147483647, not 1x", "comment mine"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.command);
    EXPECT_EQ(RepliesTo(game, k.command), k.replies);
  }
}

// The number of times a file is opened while a command runs, seen by inotify
// (which joins identical events in a row: each open is told apart by the
// close between them).
class OpenCounter {
 public:
  explicit OpenCounter(const std::string& file) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) inotify_add_watch(fd_, file.c_str(), IN_OPEN | IN_CLOSE);
  }
  ~OpenCounter() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  int Opens() {
    int n = 0;
    alignas(inotify_event) char buf[4096];
    for (ssize_t got; (got = read(fd_, buf, sizeof buf)) > 0;)
      for (char* p = buf; p < buf + got; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
        if (reinterpret_cast<inotify_event*>(p)->mask & IN_OPEN) n++;
    return n;
  }

 private:
  int fd_ = -1;
};

TEST_F(ShellLoadGame, TheFileIsOpenedOnce) {
  WriteFile("games.pgn", "[Event \"A\"]\n\n1. e4 e5 *\n\n[Event \"B\"]\n\n1. d4 *\n");
  for (const char* command : {"load_game games.pgn 2", "load_game games.pgn 3"}) {
    SCOPED_TRACE(command);
    OpenCounter counter("games.pgn");
    ASSERT_TRUE(counter.ok());
    const Lines replies = RepliesTo({}, command);
    ASSERT_FALSE(replies.empty());
    EXPECT_EQ(counter.Opens(), 1) << replies[0];
  }
}

}  // namespace
