// Small BMP files made in memory for the board tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// An uncompressed BMP of 24 or 32 bits from RGBA pixels (rows from the top):
// bottom-up, or top-down with a negative height. 32-bit files store the
// pixels' alpha in their fourth byte.
std::vector<uint8_t> MakeBmp(int width, int height, int bpp, const std::vector<uint8_t>& rgba,
                             bool top_down);

// Reads a whole file; empty when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// Writes bytes to a file; false on failure.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
