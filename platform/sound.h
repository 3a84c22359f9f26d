// Plays a sound file (WAV) through aplay, when it is installed.
// The call waits until the sound has been played, but never longer than a
// time bound, nor beyond a quit signal: a player that hangs (a sound device
// held by another program) is ended. Without aplay, or when it fails, nothing is heard and the call
// returns at once.
#pragma once
#include <string>

namespace plat {

// The longest a sound may hold the caller.
constexpr int SOUND_TIME_BOUND_MS = 3000;

// Plays the file; true when aplay played it to the end within bound_ms.
bool PlaySoundFile(const std::string& path, int bound_ms = SOUND_TIME_BOUND_MS);

}  // namespace plat
