#include "platform/sound.h"

#include <sys/wait.h>

#include <string>
#include <vector>

#include "platform/process.h"

namespace plat {

bool PlaySoundFile(const std::string& path, int bound_ms) {
  if (!FileExists(path) || !FindExecutable("aplay", nullptr)) return false;
  ChildProcess player;
  std::string error;
  // The player reads nothing from us, and what it says is not shown.
  // "--" keeps a file name that begins with "-" from being read as an option.
  if (!player.Spawn({"aplay", "-q", "--", path}, "", CHILD_NO_PIPES, &error))
    return false;
  if (player.WaitExit(bound_ms, true))
    return WIFEXITED(player.ExitStatus()) && WEXITSTATUS(player.ExitStatus()) == 0;
  // A player that hangs holds the sound device, and one still playing at a
  // quit signal holds the program: it is ended at once, and the owner reaps
  // it.
  player.Kill();
  return false;
}

}  // namespace plat
