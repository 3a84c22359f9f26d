// The core's seams: the deferred-call queue, the trace file, the send
// function's marks, and a view with empty entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/core/notify.h"
#include "gui/core/seams.h"
#include "gui/core/view.h"
#include "guitest.h"

using namespace guitest;

namespace {

// The fixture adds nothing to GuiCoreTest; it only groups these tests under one name.
class SeamsTest : public GuiCoreTest {};

// The deferred calls record into this vector in the order they run; it outlives each test, so a
// test clears it before it reads it.
std::vector<int> ran;

// Packs both arguments into one number, so Note(1, 2) records 12 and Note(3, 4) records 34.
void Note(int a, int b) { ran.push_back(a * 10 + b); }
// Records a, then posts Note(a + 1, 0) from inside a running deferred call: with a = 5 it records
// 5 now and 60 later.
void NoteAndPost(int a, int) {
  ran.push_back(a);
  EXPECT_TRUE(UI_Post(Note, a + 1, 0));
}

TEST_F(SeamsTest, DeferredCallsRunInOrderAndTakeThoseTheyPost) {
  ran.clear();
  EXPECT_TRUE(UI_Post(Note, 1, 2));
  EXPECT_TRUE(UI_Post(NoteAndPost, 5, 0));
  EXPECT_TRUE(UI_Post(Note, 3, 4));
  EXPECT_EQ(UI_DeferredCount(), 3);
  GuiDeferredFn fn;
  int a, b;
  ASSERT_TRUE(UI_DeferredAt(1, &fn, &a, &b));
  EXPECT_EQ(fn, &NoteAndPost);
  EXPECT_EQ(a, 5);
  // The run takes the call posted during it: it runs 12, 5 and 34, then the posted Note(6, 0) as
  // 60 in the same pass, so four calls run and none are left for the next run.
  EXPECT_EQ(UI_RunDeferred(), 4);
  EXPECT_EQ(ran, (std::vector<int>{12, 5, 34, 60}));
  EXPECT_EQ(UI_DeferredCount(), 0);
  EXPECT_EQ(UI_RunDeferred(), 0);
}

TEST_F(SeamsTest, AFullQueueRefusesMoreCalls) {
  int posted = 0;
  while (UI_Post(Note, 0, 0)) posted++;
  // The queue takes 256 calls; while it is full even a null function is refused.
  EXPECT_EQ(posted, 256);
  EXPECT_FALSE(UI_Post(nullptr, 0, 0));
  ran.clear();
  EXPECT_EQ(UI_RunDeferred(), 256);
  // Running drains all 256, and the queue takes calls again.
  EXPECT_TRUE(UI_Post(Note, 0, 1));
  UI_ClearDeferred();
  EXPECT_EQ(UI_DeferredCount(), 0);
}

TEST_F(SeamsTest, TraceAppendsSentAndReceivedLines) {
  std::string path = folder + "trace.txt";
  WriteFile(path, "> earlier\n");
  // Opening the trace appends to the existing file, so the earlier line stays; sent lines get "> "
  // and received lines get "< ".
  UI_OpenTrace(path.c_str());
  UI_Send("get_ply");      // the scripted shell answers "ply 0"
  Reply("idle\r\n");       // a line end is not part of the reply
  UI_OpenTrace(nullptr);
  UI_Send("get_version");  // not traced
  EXPECT_EQ(ReadFile(path), "> earlier\n> get_ply\n< ply 0\n< idle\n");
}

TEST_F(SeamsTest, OnlyTheAnswerToGetPositionCountsAsAsked) {
  std::vector<bool> marks;
  // Each time the shell handles a line, the handler records the mark: true only while get_position
  // is handled, false for the nested get_ply, after the send returns, and for new_game.
  shell.handler = [&marks](const std::string& line) {
    marks.push_back(UI_AskedForPosition());
    if (line == "get_position") UI_Send("get_ply");  // a nested command
    return false;
  };
  UI_Send("get_position");
  marks.push_back(UI_AskedForPosition());
  UI_Send("new_game");
  EXPECT_EQ(marks, (std::vector<bool>{true, false, false, false}));
}

TEST_F(SeamsTest, FormattedLinesAreNotCut) {
  // 3000 characters go through UI_SendF as one whole line.
  std::string comment(3000, 'x');
  UI_SendF("set_comment %s", comment.c_str());
  ASSERT_EQ(shell.sent.size(), 1u);
  EXPECT_EQ(shell.sent[0], "set_comment " + comment);
}

TEST_F(SeamsTest, AViewWithEmptyEntriesAnswersAsACancellingUser) {
  GuiView partial{};
  bool titled = false;
  // The lambda captures nothing, so it reaches titled through this static pointer.
  static bool* flag;
  flag = &titled;
  partial.set_title = [](const char*) { *flag = true; };
  UI_SetView(&partial);
  gui_view.set_title("x");
  EXPECT_TRUE(titled);
  gui_view.board_changed();
  std::string text = "left over";
  // An empty annotation entry clears the text; an empty dialog returns 0, and an empty file or
  // window query answers false.
  gui_view.annotation_get(&text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(gui_view.run_dialog(104, nullptr), 0);
  GuiFileRequest r{0, "PGN Files (*.pgn)", "*.pgn", "Load Game", ""};
  EXPECT_FALSE(gui_view.choose_file(&r, &text));
  int x, y, w, h;
  EXPECT_FALSE(gui_view.window_rect(WIN_MAIN, &x, &y, &w, &h));
  UI_SetView(nullptr);
  // After the view is unset, pump can still be called.
  gui_view.pump();
}

}  // namespace
