// Little-endian fields read from and written to byte ranges: the one cursor through which
// files, clipboard blocks and wire messages are read and written, by the layer and the suite.
//
// ByteReader checks every read against the end of its range. A read that does not fit
// leaves the cursor where it was, turns it not-ok and answers zeros (or an empty view), so
// a reader may read a whole record and test `ok` once at the end; a length taken from the
// bytes can never carry it past them.
//
// ByteWriter appends fields to a growing vector, or patches fields already written.
//
// get_u16 / get_u32 / put_u16 / put_u32 read and write one field in place, inside a block
// the caller holds whole and has already sized (an index page, a file header), at an offset
// the block's own layout fixes or a count already checked against it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace w16 {

struct ByteReader {
  std::span<const uint8_t> bytes;
  size_t at = 0;
  bool ok = true;

  ByteReader() = default;
  explicit ByteReader(std::span<const uint8_t> b, size_t start = 0) : bytes(b), at(start) {
    if (at > bytes.size()) {
      at = bytes.size();
      ok = false;
    }
  }
  // Any bytes: ByteReader(std::span(data, size)), or a vector or array directly.

  size_t size() const { return bytes.size(); }
  size_t left() const { return bytes.size() - at; }
  bool has(size_t n) const { return ok && left() >= n; }

  // The next n bytes, or null (and not-ok) when fewer are left.
  const uint8_t* take(size_t n) {
    if (!has(n)) {
      ok = false;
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
  int8_t i8() { return int8_t(u8()); }
  uint16_t u16() {
    const uint8_t* p = take(2);
    return p ? uint16_t(p[0] | p[1] << 8) : 0;
  }
  int16_t i16() { return int16_t(u16()); }
  uint32_t u32() {
    const uint8_t* p = take(4);
    return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24 : 0;
  }
  int32_t i32() { return int32_t(u32()); }
  uint64_t u64() {
    const uint8_t* p = take(8);
    uint64_t v = 0;
    if (p)
      for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
  }
  double f64() {
    uint64_t v = u64();
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
  }

  // n bytes as they are, a view into the range.
  std::string_view text(size_t n) {
    const uint8_t* p = take(n);
    return p ? std::string_view(reinterpret_cast<const char*>(p), n) : std::string_view();
  }
  std::span<const uint8_t> span(size_t n) {
    const uint8_t* p = take(n);
    return p ? std::span<const uint8_t>(p, n) : std::span<const uint8_t>();
  }
  // A fixed field of n bytes holding a NUL-terminated text: the text up to its NUL, and
  // the whole field when it has none (the caller decides whether that is acceptable).
  std::string_view field(size_t n) {
    std::string_view f = text(n);
    size_t nul = f.find('\0');
    return nul == std::string_view::npos ? f : f.substr(0, nul);
  }
  // A NUL-terminated text; not-ok when no NUL comes before the end.
  std::string_view c_string() {
    if (!ok) return {};
    const void* nul = std::memchr(bytes.data() + at, 0, left());
    if (!nul) {
      ok = false;
      return {};
    }
    size_t n = static_cast<const uint8_t*>(nul) - (bytes.data() + at);
    std::string_view s(reinterpret_cast<const char*>(bytes.data() + at), n);
    at += n + 1;
    return s;
  }
  bool copy(void* out, size_t n) {
    const uint8_t* p = take(n);
    if (p && n) std::memcpy(out, p, n);
    return p != nullptr;
  }
  bool skip(size_t n) { return take(n) != nullptr; }
  // Moves to an absolute offset within the range (the end itself included).
  bool seek(size_t offset) {
    if (!ok || offset > bytes.size()) {
      ok = false;
      return false;
    }
    at = offset;
    return true;
  }
};

struct ByteWriter {
  std::vector<uint8_t> bytes;

  size_t size() const { return bytes.size(); }

  void u8(uint8_t v) { bytes.push_back(v); }
  void i8(int8_t v) { u8(uint8_t(v)); }
  void u16(uint16_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
  }
  void i16(int16_t v) { u16(uint16_t(v)); }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  }
  void i32(int32_t v) { u32(uint32_t(v)); }
  void u64(uint64_t v) {
    u32(uint32_t(v));
    u32(uint32_t(v >> 32));
  }
  void f64(double d) {
    uint64_t v;
    std::memcpy(&v, &d, sizeof v);
    u64(v);
  }
  void raw(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  void text(std::string_view s) { raw(s.data(), s.size()); }
  // The text and its terminating NUL.
  void c_string(std::string_view s) {
    text(s);
    u8(0);
  }
  // The text in a field of exactly n bytes, cut or NUL-padded.
  void padded(std::string_view s, size_t n, uint8_t pad = 0) {
    size_t k = s.size() < n ? s.size() : n;
    raw(s.data(), k);
    bytes.insert(bytes.end(), n - k, pad);
  }
  void zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }

  // Fields written over bytes already there (a size or offset known only later).
  // Answers false, writing nothing, when the field does not lie within what was written.
  bool put_u16(size_t at, uint16_t v) {
    if (at > bytes.size() || bytes.size() - at < 2) return false;
    bytes[at] = uint8_t(v);
    bytes[at + 1] = uint8_t(v >> 8);
    return true;
  }
  bool put_u32(size_t at, uint32_t v) {
    if (at > bytes.size() || bytes.size() - at < 4) return false;
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
    return true;
  }
};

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

}  // namespace w16
