// Little-endian fields read from and written to byte ranges, every read checked against
// the end of the range.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

struct ByteReader {
  std::span<const uint8_t> bytes;
  size_t at = 0;
  bool ok = true;

  bool has(size_t n) const { return ok && bytes.size() - at >= n; }
  size_t left() const { return bytes.size() - at; }
  uint8_t u8() {
    if (!has(1)) return fail(), 0;
    return bytes[at++];
  }
  uint16_t u16() {
    if (!has(2)) return fail(), 0;
    uint16_t v = uint16_t(bytes[at] | bytes[at + 1] << 8);
    at += 2;
    return v;
  }
  int16_t i16() { return int16_t(u16()); }
  uint32_t u32() {
    if (!has(4)) return fail(), 0;
    uint32_t v = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                 uint32_t(bytes[at + 3]) << 24;
    at += 4;
    return v;
  }
  // n bytes as they are (a view into the range), empty past the end.
  std::string_view text(size_t n) {
    if (!has(n)) return fail(), std::string_view();
    std::string_view v(reinterpret_cast<const char*>(bytes.data() + at), n);
    at += n;
    return v;
  }
  void copy(void* out, size_t n) {
    std::string_view v = text(n);
    if (ok) std::memcpy(out, v.data(), n);
  }
  void skip(size_t n) { text(n); }

 private:
  void fail() {
    ok = false;
    at = bytes.size();
  }
};

struct ByteWriter {
  std::vector<uint8_t> bytes;

  void u8(uint8_t v) { bytes.push_back(v); }
  void u16(uint16_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
  }
  void i16(int16_t v) { u16(uint16_t(v)); }
  void u32(uint32_t v) {
    u16(uint16_t(v));
    u16(uint16_t(v >> 16));
  }
  void raw(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  // The text in a field of exactly n bytes, cut or NUL-padded.
  void padded(std::string_view s, size_t n) {
    size_t k = s.size() < n ? s.size() : n;
    raw(s.data(), k);
    bytes.insert(bytes.end(), n - k, 0);
  }
};
