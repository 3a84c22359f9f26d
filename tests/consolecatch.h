// What a program under test writes through the console writer, caught in a
// temporary file and read back a piece at a time.
#pragma once
#include <cstdio>
#include <string>

#include "platform/console.h"

class ConsoleCatch {
 public:
  // The console writer writes into a new temporary file; false when none
  // can be made.
  bool Start() {
    file_ = tmpfile();
    if (!file_) return false;
    pos_ = 0;
    plat::ConsoleSetOutputFd(fileno(file_));
    return true;
  }
  // The console writer writes to standard output again.
  void Stop() {
    plat::ConsoleSetOutputFd(-1);
    if (file_) fclose(file_);
    file_ = nullptr;
  }
  // What was written since the last call.
  std::string Out() {
    fflush(file_);
    std::string s;
    const long end = ftell(file_);
    if (end > pos_) {
      fseek(file_, pos_, SEEK_SET);
      s.resize(static_cast<size_t>(end - pos_));
      s.resize(fread(&s[0], 1, s.size(), file_));
      pos_ = end;
      fseek(file_, end, SEEK_SET);
    }
    return s;
  }

 private:
  FILE* file_ = nullptr;
  long pos_ = 0;
};
