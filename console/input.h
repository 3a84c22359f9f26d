// Command input of the console front-end, over the platform line reader:
// complete lines from standard input (console or pipe), without blocking
// when asked to poll.
#pragma once
#include <string>

// Takes one complete line when one is waiting: 1 with the line, 0 when
// none, -1 at the end of input (every line taken).
int InputPollLine(std::string& line);
// Waits for one line: 1 with the line, 0 at the end of input.
int InputReadLine(std::string& line);
// Waits at most ms milliseconds for input to arrive (the idle rhythm).
void InputWait(int ms);
