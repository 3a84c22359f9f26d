// pgn-extract (Debian package "pgn-extract") as an independent PGN reader and
// writer for the tests, and the small process helper that runs it.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// Runs the program with the arguments (no shell), standard input from the
// file `input` and standard output to nowhere, in folder `dir` ("" the
// current one); returns its exit status, -1 when it could not run or did not
// end normally.
inline int RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& input = "/dev/null", const std::string& dir = "") {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::string in = std::filesystem::absolute(input);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const std::filesystem::path cwd = std::filesystem::current_path();
  if (!dir.empty()) std::filesystem::current_path(dir);
  pid_t pid;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  if (!dir.empty()) std::filesystem::current_path(cwd);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// pgn-extract from PATH or from /usr/games, where Debian puts it; empty when absent.
inline std::string FindPgnExtract() {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  path += ":/usr/games";
  std::stringstream dirs(path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    const std::string full = dir + "/pgn-extract";
    if (access(full.c_str(), X_OK) == 0) return full;
  }
  return "";
}
