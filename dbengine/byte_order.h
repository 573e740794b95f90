// Little-endian fields of the engine's files, and a cursor that reads them within the
// bytes it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace kvdbw {

inline uint16_t get_u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t get_u32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void put_u16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Reads fields in order; a read past the end sets ok to false and yields zeros.
struct ByteReader {
  std::span<const uint8_t> bytes;
  size_t at = 0;
  bool ok = true;

  bool has(size_t n) const { return at <= bytes.size() && bytes.size() - at >= n; }
  const uint8_t* take(size_t n) {
    if (!has(n)) {
      ok = false;
      at = bytes.size();
      return nullptr;
    }
    const uint8_t* p = bytes.data() + at;
    at += n;
    return p;
  }
  uint8_t u8() {
    const uint8_t* p = take(1);
    return p ? p[0] : 0;
  }
  uint16_t u16() {
    const uint8_t* p = take(2);
    return p ? get_u16(p) : 0;
  }
  uint32_t u32() {
    const uint8_t* p = take(4);
    return p ? get_u32(p) : 0;
  }
  void skip(size_t n) { take(n); }
};

}  // namespace kvdbw
