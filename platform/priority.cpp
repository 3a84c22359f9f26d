/*
 * Converts between priority classes with thread priorities and nice values, and applies them
 * through setpriority to single threads, to every task of this process or to a process group.
 * NiceOf and ClassOfNice are the two conversions; the getters read nice values with getpriority
 * and convert them, and the setters convert first and then write. ReadNice parses /proc/<pid>/stat
 * for a nice value.
 */
#include "platform/priority.h"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

// Base nice value of each class.
static int ClassNice(int priority_class) {
  switch (priority_class) {
    case IDLE_PRIORITY_CLASS: return 19;
    case BELOW_NORMAL_PRIORITY_CLASS: return 10;
    case ABOVE_NORMAL_PRIORITY_CLASS: return -5;
    case HIGH_PRIORITY_CLASS: return -10;
    case REALTIME_PRIORITY_CLASS: return -20;
    default: return 0;
  }
}

static int Clamp(int nice) { return nice < -20 ? -20 : nice > 19 ? 19 : nice; }

int NiceOf(int priority_class, int thread_priority) {
  if (thread_priority <= THREAD_PRIORITY_IDLE) return 19;
  if (thread_priority >= THREAD_PRIORITY_TIME_CRITICAL) return -20;
  // Each level moves the nice value two steps against its sign: BELOW_NORMAL (10) with HIGHEST (2)
  // gives 10 - 4 = 6; IDLE (19) with LOWEST gives 23, clamped to 19.
  return Clamp(ClassNice(priority_class) - 2 * thread_priority);
}

int ClassOfNice(int nice) {
  // The bounds lie about halfway between neighbouring base values (19, 10, 0, -5, -10, -20), so
  // each base value maps back to its own class.
  if (nice >= 15) return IDLE_PRIORITY_CLASS;
  if (nice >= 5) return BELOW_NORMAL_PRIORITY_CLASS;
  if (nice >= -2) return NORMAL_PRIORITY_CLASS;
  if (nice >= -7) return ABOVE_NORMAL_PRIORITY_CLASS;
  if (nice >= -15) return HIGH_PRIORITY_CLASS;
  return REALTIME_PRIORITY_CLASS;
}

static bool GetNice(int who, int *nice) {
  // -1 is also a real nice value, so errno is cleared first and only a set errno marks failure.
  errno = 0;
  int n = getpriority(PRIO_PROCESS, static_cast<id_t>(who));
  if (n == -1 && errno != 0) return false;
  *nice = n;
  return true;
}

static bool SetNice(int which, int who, int nice) {
  return setpriority(which, static_cast<id_t>(who), nice) == 0;
}

int GetOwnPriorityClass() {
  int n = 0;
  // A failed read leaves n at 0, giving NORMAL_PRIORITY_CLASS.
  GetNice(getpid(), &n);
  return ClassOfNice(n);
}

bool SetOwnPriorityClass(int priority_class) {
  int nice = ClassNice(priority_class);
  DIR *d = opendir("/proc/self/task");
  if (!d) return SetNice(PRIO_PROCESS, getpid(), nice);
  bool ok = true;
  while (struct dirent *e = readdir(d)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    // A thread that cannot be set makes the result false, but the rest are still set.
    if (!SetNice(PRIO_PROCESS, atoi(e->d_name), nice)) ok = false;
  }
  closedir(d);
  return ok;
}

int GetOwnThreadPriority() {
  int own = 0, base = 0;
  if (!GetNice(static_cast<int>(gettid()), &own) || !GetNice(getpid(), &base)) return 0;
  if (own == base) return THREAD_PRIORITY_NORMAL;
  if (own == 19) return THREAD_PRIORITY_IDLE;
  if (own == -20) return THREAD_PRIORITY_TIME_CRITICAL;
  // Undoes NiceOf's two steps per level, truncated toward zero and held to -2..2: own 6 under base
  // 10 gives 2.
  int p = (base - own) / 2;
  return p < -2 ? -2 : p > 2 ? 2 : p;
}

bool SetThreadPriorityOf(int tid, int thread_priority) {
  if (tid <= 0) return false;
  return SetNice(PRIO_PROCESS, tid, NiceOf(GetOwnPriorityClass(), thread_priority));
}

bool SetProcessGroupPriority(int pgid, int priority_class, int thread_priority) {
  if (pgid <= 0) return false;
  return SetNice(PRIO_PGRP, pgid, NiceOf(priority_class, thread_priority));
}

int ReadNice(int pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/stat", pid);
  FILE *f = fopen(path, "r");
  // 99 lies outside -20..19, so it cannot be taken for a real nice value.
  if (!f) return 99;
  char buf[1024];
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = 0;
  // The command name may hold blanks and parentheses: fields start after the last ')'.
  const char *p = strrchr(buf, ')');
  if (!p) return 99;
  p++;
  // Field 19 (nice) is the 17th field after the name.
  for (int field = 3; field < 19 && *p; field++) {
    while (*p == ' ') p++;
    while (*p && *p != ' ') p++;
  }
  // p is left on the blank before field 19; atoi skips it and stops at the next blank.
  return atoi(p);
}

}  // namespace plat
