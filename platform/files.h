// Temporary files and files replaced whole: a reader never sees a file cut
// off by a full disk, a failed write or a kill in the middle of writing, and
// a temporary never takes the place of a file that is already there.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

namespace plat {

// Creates a new, empty file for temporary use under a fresh name made from
// stem: "<stem>.<pid>.<n>.tmp" with n from 0 to 99, created exclusively
// (O_EXCL, close-on-exec, mode 0666 less the umask), so that no file already
// there is opened or overwritten. The file lies in stem's folder: a stem
// with no folder puts it in the current folder, the path of a file puts it
// beside that file. Returns the open descriptor and sets path; -1 on
// failure, with error saying why.
int CreateTempFile(const std::string& stem, std::string& path, std::string& error);

// Makes the temporary at tmp the file at target: its data synced to the
// disk, the permission bits of the file it replaces (when there is one), and
// renamed over target. A target that is there and is not a regular file
// (a folder, a FIFO, a device) is refused (WritableName). On failure the
// temporary is removed, the file at target is left as it was, false is
// returned and error says why.
bool CommitTempFile(const std::string& tmp, const char* target, std::string& error);

// Writes size bytes of data to fd, going on after short and interrupted
// writes. False when a write failed (errno says why).
bool WriteAll(int fd, const void* data, size_t size);

// Writes size bytes of data to fd, waiting while fd takes nothing (a reader
// that reads nothing), until a quit signal comes (platform/signals.h) or
// quit_fd, the program's own note that it is quitting, turns readable (when
// it is not -1): from then on nothing waits, and what fd does not take at
// once is dropped. fd may be in blocking mode: it is written only once
// poll() finds it writable, at most PIPE_BUF bytes at a time, which a pipe
// then takes without waiting. True when all of it was written; false when
// the rest was dropped (errno EAGAIN) or a write failed (errno says why).
bool WriteUntilQuit(int fd, const void* data, size_t size, int quit_fd = -1);

// Writes size bytes of data to fd (WriteAll), then closes fd, also on failure. False when a write or the close
// failed, with error saying why ("cannot write <name>: ...").
bool WriteAndClose(int fd, const std::string& name, const void* data, size_t size, std::string& error);

// Replaces the file at path with size bytes of data: written into a
// temporary beside it (CreateTempFile with path as stem), every write
// checked, then committed (CommitTempFile). A path that is there and is not
// a regular file is refused before anything is written (WritableName). On
// failure the file at path is left as it was, false is returned and error
// says why.
bool ReplaceFile(const char* path, const void* data, size_t size, std::string& error);

// ---- Files written ----

// True when a file may be written under path: there is no file of that
// name, or it is a regular file. A folder, a FIFO or a device there is
// refused: false, with error saying why ("cannot open NAME: not a regular
// file", "cannot open NAME: it is a folder") and errno EINVAL or EISDIR.
bool WritableName(const char* path, std::string& error);

// Opens path with the open flags given (O_RDONLY, O_WRONLY or O_RDWR, with
// O_CREAT, O_APPEND, O_TRUNC as wanted; close-on-exec is added): only a
// regular file, or with O_CREAT a new one (mode 0666 less the umask) under
// a name that is not there. A folder, a FIFO or a device is refused before
// anything waits on it: it is looked at before it is opened (a device is
// never opened), the open does not wait (a FIFO put in the file's place
// meanwhile would wait for its other end) and the open file is looked at
// again. O_TRUNC empties the file only once it is known to be a regular
// file. Returns the descriptor, in blocking mode; -1 on failure, with error
// saying why (as WritableName, or "cannot open NAME: <system error>") and
// errno set.
int OpenRegularFile(const char* path, int flags, std::string& error);

// A file that the programs write (games, positions, logs, books, settings),
// opened as a stream through OpenRegularFile: appended to, or emptied and
// written anew, created when it is not there. Null on failure, with error
// saying why.
FILE* OpenWriteFile(const char* path, bool append, std::string& error);

// The reason in an error of the openers above, without its head "cannot
// open PATH: ", for a caller that names the file itself ("not a regular
// file", "it is a folder", "Permission denied"); the whole error when it
// has no such head.
std::string OpenFailureReason(const std::string& error, const std::string& path);

// ---- Files appended to ----

// A file opened for appending whose earlier contents survive a failed
// append: OpenForAppend notes how long the file was (or that it was not
// there), and CloseAppend cuts it back to that length (or removes the file
// it made) when a write or the close failed, so a full disk or a file-size
// limit never leaves half a record at the end of a file.
struct AppendFile {
  FILE* f = nullptr;
  std::string path;
  long long size_before = 0;
  bool created = false;
};

// Opens path for appending (OpenWriteFile); false, with error saying why
// and errno set, when it cannot be opened or is not a regular file.
bool OpenForAppend(const char* path, AppendFile& file, std::string& error);

// Closes the file. True when every write and the close succeeded; otherwise
// the file is put back as it was before OpenForAppend and false is returned,
// with errno saying why. The file is put back through its open descriptor,
// never by its name: a file put under the name meanwhile is left alone.
bool CloseAppend(AppendFile& file);

// ---- Logs ----

// A log that the programs write as they go (the file "log"): every piece of
// text goes into the file whole or not at all. A write that fails part-way
// (a full disk, the file-size limit) is taken out again through the open
// descriptor, and from then on the log takes nothing more: it ends in its
// last whole line, and holds no gap that nothing in it shows.
struct LogFile {
  int fd = -1;
  std::string name;
  bool losing = false;  // a write failed: the log takes nothing more
};

// Opens path as the log (OpenRegularFile, so a folder, a FIFO or a device is
// refused): appended to, or emptied and written anew. Every write goes to
// the end of the file. False, with error saying why, when it cannot be.
bool OpenLogFile(const char* path, bool append, LogFile& log, std::string& error);

// Writes text, followed by a line end when line_end is set, in one piece.
// False when it is not in the log. error is set ("cannot write log: File
// too large") only by the write that failed first, so that the caller says
// once that the log loses its lines; later writes are dropped, error empty.
bool WriteLog(LogFile& log, const char* text, bool line_end, std::string& error);

// Closes the log (whether or not it was losing its lines).
void CloseLogFile(LogFile& log);

// What the programs say, once, of a log that loses its lines, from the
// error of the write that failed first: "Warning: cannot write log: File
// too large (the log loses its lines)".
std::string LogLossWarning(const std::string& error);

// ---- Text files read line by line ----

// The longest line the line readers keep, without its line end. Text files
// stay far below it; a file that is no text (one endless line) costs no
// more memory than this.
constexpr size_t TEXT_LINE_MAX = size_t{1} << 20;

// Opens a file for reading as it stands (a book, an image, a settings
// file): only a regular file, through OpenRegularFile, so that a folder, a
// FIFO or a device is refused at once ("cannot open NAME: not a regular
// file") and nothing waits for a FIFO's writer. Null on failure, with error
// saying why; errno is then ENOENT only when there is no file of that name.
FILE* OpenReadFile(const char* path, std::string& error);

// What the programs say of a file they could not load (a settings file),
// from the error of its opener (OpenReadFile) or of its read ("cannot read
// PATH: <system error>"): "Can't load file PATH" when there is no file of
// that name (missing: the opener's errno was ENOENT), otherwise the reason
// after a colon: "Can't load file PATH: not a regular file" ("it is a
// folder", "Permission denied", ...).
std::string CantLoadText(const char* path, const std::string& error, bool missing);

// Opens a file that a user named for reading as text. Only a regular file
// is opened (OpenRegularFile): a folder, a FIFO or a device such as
// /dev/zero is refused at once, without reading from it and without waiting
// for a FIFO's writer. A UTF-8 byte-order mark at the start of the file is
// passed over. Null on failure, with error saying why ("cannot open NAME:
// not a regular file"); errno is then ENOENT only when there is no file of
// that name.
FILE* OpenTextFile(const char* path, std::string& error);

// Results of ReadTextLine.
enum { TEXT_END = 0, TEXT_LINE = 1, TEXT_LONG_LINE = 2 };

// Reads the next line of f into line without its line end (LF or CR LF;
// carriage returns at its end are dropped, and the last line may have no
// line end): TEXT_LINE. A line longer than TEXT_LINE_MAX characters comes
// back cut to its first TEXT_LINE_MAX characters as TEXT_LONG_LINE, the
// rest of it read and dropped. TEXT_END at the end of the file, and after
// a read error (ferror tells them apart).
int ReadTextLine(FILE* f, std::string& line);

}  // namespace plat
