// tolvex: lets a chess GUI that speaks UCI use an engine that speaks xboard.
#include "adapter/adapter.h"

int main(int argc, char **argv) { return tolvex::TolvexMain(argc, argv); }
