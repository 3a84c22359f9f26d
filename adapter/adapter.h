// The adapter's entry: start-up, the main thread's wait loop, shut-down.
#pragma once

namespace tolvex {

// The whole life of the adapter; returns the exit code (0).
int TolvexMain(int argc, char **argv);

}  // namespace tolvex
