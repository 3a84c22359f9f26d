// The traffic log "Tolvex.log" and the byte-wise line file under it.
// Until the Logfile setting (or the first "isready") decides, log lines are
// kept in a buffer with the time stamps they were given; the buffer is
// capped so that a GUI that never decides cannot make it grow without end.
#pragma once
#include <cstdint>
#include <string>

#include "platform/sync.h"

namespace tolvex {

// A file read and written byte by byte at a position of its own.
class TextFile {
 public:
  enum Access { kRead = 1, kWrite = 2 };
  enum Creation { kOpenExisting, kOpenAlways, kCreateAlways };

  TextFile() = default;
  virtual ~TextFile();
  TextFile(const TextFile &) = delete;
  TextFile &operator=(const TextFile &) = delete;

  // Opens name (trimmed; empty fails). Write access also allows reading.
  // With append the position is the end of the file, else 0.
  bool Open(const std::string &name, int access, bool append, Creation creation, bool random_access);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // One line without its line end (carriage returns dropped); false at the
  // end of the file when nothing was collected, and when reading fails.
  bool ReadLine(std::string &line);
  // Whether a read failed since the file was opened.
  bool ReadFailed() const { return read_failed_; }
  bool Seek(int64_t offset);
  bool Write(const char *bytes, size_t count);
  // Writes text with CR LF line ends and a final CR LF.
  bool WriteLine(const std::string &text);
  const std::string &Name() const { return name_; }
  // Why the last Open or Write failed ("cannot open NAME: not a regular
  // file", "cannot write NAME: File too large"); empty before any failure.
  const std::string &Error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
  int access_ = 0;
  bool read_failed_ = false;
  int64_t position_ = 0;
  std::string name_;
};

// Most bytes the log buffer keeps before the Logfile decision.
constexpr size_t kLogBufferCap = 1 << 20;

// The log lock serialises every log write; the engine-send and GUI-send
// locks are taken before it, never after.
extern plat::Lock g_log_lock;

// Starts buffering and the log clock (start-up step 1 and 3).
void LogStart();
void LogLine(const std::string &text, const char *prefix);
void LogText(const char *text, const char *prefix);
// Logfile on: ends buffering, opens "Tolvex.log" for appending and writes
// the buffered lines. Off: closes the log and drops the buffer.
void LogSetFile(bool on);
// The first "isready": when still buffering, ends it and drops the buffer.
void LogEndBuffering();
bool LogIsBuffering();
bool LogFileIsOpen();
void LogClose();

// Name of the log file.
extern const char *const kLogFileName;

}  // namespace tolvex
