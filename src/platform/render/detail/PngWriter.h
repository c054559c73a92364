#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rs::detail {

// Writes RGB rows (top row first) as a PNG. Throws std::runtime_error naming the file when the
// size does not match the data or the file cannot be written.
void WritePngRGB(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace rs::detail
