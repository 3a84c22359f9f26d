// velmorx: console chess engine.
#include "console/velmorx.h"

int main(int argc, char** argv) { return VelmorxMain(argc, argv); }
