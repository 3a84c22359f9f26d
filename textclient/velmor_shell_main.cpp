// velmor-shell: the shell with its text client, at the console or under an
// xboard GUI.
#include "platform/signals.h"
#include "shell/shell.h"
#include "textclient/textclient.h"

int main(int argc, char** argv) {
  // The quit handlers stay the program's to its very end (the run's own
  // install nests within this one): a second Ctrl-C while the program ends
  // does not kill it.
  plat::InstallQuitSignals();
  const textclient::ShellLink link{ShellSetClient, ShellMain, ShellProcessCommand, ShellFailure};
  return textclient::TextClientMain(argc, argv, link);
}
