// The signals that end a program. Ctrl-C (SIGINT), a kill (SIGTERM) and a
// closed terminal (SIGHUP) ask the program to end as its own quit command
// does, with its files saved; the handler only takes note, and the program
// acts on the note at its next poll. Every wait that a program may be in
// for long (console input, output to a reader that takes nothing, an idle
// pause) also waits on QuitSignalFd(), so that no wait holds the end back.
// A second signal is taken like the first: it never ends the program
// before its files are saved. A reader that went away (SIGPIPE) and a write
// beyond the file-size limit (SIGXFSZ) do not end the program either: the
// write fails with an error (EPIPE, EFBIG) that the writer reports.
#pragma once

#include <signal.h>

namespace plat {

// Installs the handlers of the quit signals and ignores SIGPIPE and
// SIGXFSZ, keeping what they replace for RestoreSignals. Handlers restart
// interrupted system calls (SA_RESTART); the waits above use poll(), which
// is interrupted all the same. Installs nest: within an install, another
// one changes nothing (a signal noted already stays noted).
void InstallQuitSignals();

// Puts back the actions that the outermost InstallQuitSignals replaced,
// once every install has been matched by a restore, and forgets the quit
// signals noted meanwhile (the run they were meant for is over).
void RestoreSignals();

// Ignores SIGPIPE and SIGXFSZ only (a program that ends through its own
// window, not through these signals).
void IgnoreWriteSignals();

// Adds to set every signal whose action InstallQuitSignals or
// IgnoreWriteSignals changes: a program started from here gets their
// default actions back.
void AddProgramSignals(sigset_t* set);

// True once a quit signal came (since the outermost install, or since the
// last ClearQuitSignal). Safe to call from any thread.
bool QuitSignalled();

// A descriptor that poll() finds readable from the first quit signal on; -1
// before InstallQuitSignals.
int QuitSignalFd();

// Forgets the quit signals that came. Only for tests, which run a program
// more than once: a program that forgot a signal would run on after it.
void ClearQuitSignal();

}  // namespace plat
