// Little-endian fields read from and written to byte ranges. Every read is checked
// against the end: past it, the reader turns not-ok and answers zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace w16::shell {

struct ByteReader {
  std::span<const uint8_t> bytes;
  size_t at = 0;
  bool ok = true;

  size_t left() const { return ok ? bytes.size() - at : 0; }

  bool take(size_t n) {
    if (!ok || n > bytes.size() - at) {
      ok = false;
      return false;
    }
    at += n;
    return true;
  }
  uint8_t u8() { return take(1) ? bytes[at - 1] : 0; }
  uint16_t u16() { return take(2) ? uint16_t(bytes[at - 2] | bytes[at - 1] << 8) : 0; }
  uint32_t u32() {
    if (!take(4)) return 0;
    const uint8_t* p = &bytes[at - 4];
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
  std::string_view text(size_t n) {
    if (!take(n)) return {};
    return {reinterpret_cast<const char*>(&bytes[at - n]), n};
  }
  // A NUL-terminated string; not-ok when no NUL comes before the end.
  std::string_view c_string() {
    if (!ok) return {};
    for (size_t i = at; i < bytes.size(); ++i)
      if (bytes[i] == 0) {
        std::string_view s(reinterpret_cast<const char*>(&bytes[at]), i - at);
        at = i + 1;
        return s;
      }
    ok = false;
    return {};
  }
};

struct ByteWriter {
  std::vector<uint8_t> bytes;

  void u8(uint8_t v) { bytes.push_back(v); }
  void u16(uint16_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
  }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  }
  void text(std::string_view s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
};

}  // namespace w16::shell
