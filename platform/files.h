// Files replaced whole: a reader never sees a file cut off by a full disk, a
// failed write or a kill in the middle of writing.
#pragma once
#include <cstddef>
#include <string>

namespace plat {

// Replaces the file at path with size bytes of data. They are written under
// a fresh name in the same folder ("<path>.<pid>.<n>.tmp", created
// exclusively), every write checked, synced to the disk and the file renamed
// over path. On failure the temporary is removed, the file at path is left
// as it was, false is returned and error says why.
bool ReplaceFile(const char* path, const void* data, size_t size, std::string& error);

}  // namespace plat
