// Priorities in the classic desktop terms (a priority class per process and
// a priority per thread), carried out with nice values through setpriority.
// A class gives a base nice value; a thread priority moves it by two steps
// per level, and the idle and time-critical levels pin it to the ends.
// Raising a priority above the one a process started with usually needs
// privileges: such requests fail and leave the priority as it was.
#pragma once

namespace plat {

// Priority classes.
enum PriorityClass {
  IDLE_PRIORITY_CLASS = 64,
  BELOW_NORMAL_PRIORITY_CLASS = 16384,
  NORMAL_PRIORITY_CLASS = 32,
  ABOVE_NORMAL_PRIORITY_CLASS = 32768,
  HIGH_PRIORITY_CLASS = 128,
  REALTIME_PRIORITY_CLASS = 256,
};

// Thread priorities.
enum ThreadPriority {
  THREAD_PRIORITY_IDLE = -15,
  THREAD_PRIORITY_LOWEST = -2,
  THREAD_PRIORITY_BELOW_NORMAL = -1,
  THREAD_PRIORITY_NORMAL = 0,
  THREAD_PRIORITY_ABOVE_NORMAL = 1,
  THREAD_PRIORITY_HIGHEST = 2,
  THREAD_PRIORITY_TIME_CRITICAL = 15,
};

// The nice value of a class and thread priority (-20 to 19).
int NiceOf(int priority_class, int thread_priority);
// The class whose base nice value is nearest to nice.
int ClassOfNice(int nice);

// The calling process's class, read from the nice value of its main thread.
int GetOwnPriorityClass();
// Sets every thread of the calling process to the class's base nice value.
bool SetOwnPriorityClass(int priority_class);
// The calling thread's priority relative to its process's class.
int GetOwnThreadPriority();
// Sets one thread of the calling process (kernel thread id) to the class
// of the process and the given thread priority.
bool SetThreadPriorityOf(int tid, int thread_priority);

// Sets every thread of every process in a process group.
bool SetProcessGroupPriority(int pgid, int priority_class, int thread_priority);
// The nice value of a process's main thread (from /proc), or 99 when unknown.
int ReadNice(int pid);

}  // namespace plat
