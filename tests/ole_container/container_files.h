// The files the test container writes and reads, on DOS paths through the layer: whole
// files written beside their target and moved over it, and bitmaps as .bmp files
// (BITMAPFILEHEADER, a 40-byte BITMAPINFOHEADER, 24-bit rows bottom-up).
#pragma once

#include <w16/windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace olecontainer {

bool write_whole_file(const std::string& path, std::span<const uint8_t> bytes);
// Nothing when the file cannot be read or is longer than `cap`.
std::optional<std::vector<uint8_t>> read_whole_file(const std::string& path, size_t cap);

// The bitmap's pixels as a 24-bit .bmp file.
bool write_bitmap_file(HBITMAP bitmap, const std::string& path);

}  // namespace olecontainer
