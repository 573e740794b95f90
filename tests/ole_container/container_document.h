// The test container's document file: its objects, each as OLECLI's stream record, in the
// order they are drawn. Little-endian:
//
//   u32  magic              kDocumentMagic ("KVOC")
//   u32  version            kDocumentVersion
//   u32  object count       at most kMaxObjects
//   per object:
//     u32 n, n bytes        the object's name (1 to kMaxObjectName bytes, no NUL)
//     u32 n, n bytes        what OleSaveToStream wrote for it (at most kMaxObjectBytes)
//
// Nothing may follow the last object. The records go back to OLECLI through an OLESTREAM
// over the bytes read (OleLoadFromStream).
#pragma once

#include <w16/ole.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace olecontainer {

constexpr uint32_t kDocumentMagic = 0x434F564BU;  // "KVOC"
constexpr uint32_t kDocumentVersion = 1;
constexpr uint32_t kMaxObjects = 256;
constexpr uint32_t kMaxObjectName = 64;
constexpr uint32_t kMaxObjectBytes = kOleStreamCap + 64;

struct StoredObject {
  std::string name;
  std::vector<uint8_t> record;
};

std::vector<uint8_t> encode_document(const std::vector<StoredObject>& objects);
// Nothing when the bytes are no document of this version or break any limit above.
std::optional<std::vector<StoredObject>> decode_document(std::span<const uint8_t> bytes);

// An OLESTREAM over bytes in memory: Put appends, Get reads on from where it was.
struct MemoryStream {
  OLESTREAM base;  // first: OLECLI sees only this
  std::vector<uint8_t> bytes;
  size_t at = 0;

  MemoryStream();
  explicit MemoryStream(std::vector<uint8_t> from);
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
};

}  // namespace olecontainer
