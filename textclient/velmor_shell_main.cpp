// velmor-shell: the shell with its text client, at the console or under an
// xboard GUI.
#include "shell/shell.h"
#include "textclient/textclient.h"

int main(int argc, char** argv) {
  const textclient::ShellLink link{ShellSetClient, ShellMain, ShellProcessCommand, ShellFailure};
  return textclient::TextClientMain(argc, argv, link);
}
