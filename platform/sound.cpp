#include "platform/sound.h"

#include <sys/wait.h>

#include <string>
#include <vector>

#include "platform/process.h"

namespace plat {

// Time left to reap a player that was ended.
constexpr int SOUND_REAP_MS = 1000;

bool PlaySoundFile(const std::string& path, int bound_ms) {
  if (!FileExists(path) || !FindExecutable("aplay", nullptr)) return false;
  ChildProcess player;
  std::string error;
  // "--" keeps a file name that begins with "-" from being read as an option.
  if (!player.Spawn({"aplay", "-q", "--", path}, "", true, &error)) return false;
  // The player reads nothing from us, and what it says is not shown.
  player.CloseInput();
  player.CloseOutput();
  if (player.WaitExit(bound_ms)) return WIFEXITED(player.ExitStatus()) && WEXITSTATUS(player.ExitStatus()) == 0;
  player.Kill();
  if (!player.WaitExit(SOUND_REAP_MS)) player.Forget();
  return false;
}

}  // namespace plat
