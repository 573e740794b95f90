// The 106-byte header at the start of every suite document, and of each record of
// master.dat, little-endian:
//
//   offset size
//   0      4    total length of the file, or 0
//   4      2    header length, 106
//   6      32   type name, NUL-terminated and NUL-padded
//   38     2    format version (1000 or 1001)
//   40     2    0
//   42     64   notice text, at most 63 characters, NUL-padded
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

namespace kv {

constexpr size_t kHeaderBytes = 106;
constexpr size_t kHeaderTypeNameBytes = 32;
constexpr size_t kHeaderNoticeBytes = 64;

struct DocumentHeader {
  uint32_t total_length = 0;
  uint16_t header_length = kHeaderBytes;
  std::array<char, kHeaderTypeNameBytes> type_name{};
  uint16_t version = 1000;
  uint16_t reserved = 0;
  std::array<char, kHeaderNoticeBytes> notice{};

  // The type name up to its NUL, at most 32 characters.
  std::string_view typeName() const {
    const void* nul = std::memchr(type_name.data(), 0, type_name.size());
    size_t n = nul ? static_cast<const char*>(nul) - type_name.data() : type_name.size();
    return {type_name.data(), n};
  }
};

// Reads a whole header; nullopt when fewer than 106 bytes are given.
inline std::optional<DocumentHeader> readDocumentHeader(std::span<const uint8_t> bytes) {
  if (bytes.size() < kHeaderBytes) return std::nullopt;
  auto u16 = [&](size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); };
  DocumentHeader h;
  h.total_length = uint32_t(u16(0)) | uint32_t(u16(2)) << 16;
  h.header_length = u16(4);
  std::memcpy(h.type_name.data(), bytes.data() + 6, kHeaderTypeNameBytes);
  h.version = u16(38);
  h.reserved = u16(40);
  std::memcpy(h.notice.data(), bytes.data() + 42, kHeaderNoticeBytes);
  return h;
}

// Writes the header into exactly 106 bytes. The type name and the notice are cut to 31
// and 63 characters and NUL-padded.
inline void writeDocumentHeader(std::span<uint8_t, kHeaderBytes> out, std::string_view type_name,
                                uint16_t version, std::string_view notice,
                                uint32_t total_length = 0) {
  auto put16 = [&](size_t at, uint16_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
  };
  std::memset(out.data(), 0, out.size());
  put16(0, uint16_t(total_length));
  put16(2, uint16_t(total_length >> 16));
  put16(4, kHeaderBytes);
  std::memcpy(out.data() + 6, type_name.data(), std::min(type_name.size(), kHeaderTypeNameBytes - 1));
  put16(38, version);
  put16(40, 0);
  std::memcpy(out.data() + 42, notice.data(), std::min(notice.size(), kHeaderNoticeBytes - 1));
}

}  // namespace kv
