// The running program's own file and folder.
#pragma once
#include <string>

namespace plat {

// Full path of the running program (from /proc/self/exe); empty when unknown.
std::string ProgramPath();
// Folder of the running program, ending with '/'; empty when unknown.
std::string ProgramFolder();

}  // namespace plat
