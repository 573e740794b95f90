/*
 * Turns a list of stored objects into the bytes of a document file and back, and supplies the two
 * functions through which OLECLI reads or fills a MemoryStream. Encoding checks no limits, while
 * decoding gives up on the whole document at the first field that breaks one. Both walk the fields
 * in the same order, so a change to one needs the same change in the other.
 */
#include "container_document.h"

#include <w16/byte_io.h>

#include <algorithm>
#include <cstring>

namespace olecontainer {

namespace {

// The cast back works because base is the first member of MemoryStream. Asking for 16 bytes with
// 10 left copies 10 and returns 10; the next call returns 0.
DWORD stream_get(LPOLESTREAM s, void* out, DWORD n) {
  auto* m = reinterpret_cast<MemoryStream*>(s);
  size_t take = std::min<size_t>(n, m->bytes.size() - m->at);
  if (take) std::memcpy(out, m->bytes.data() + m->at, take);
  m->at += take;
  return DWORD(take);
}

DWORD stream_put(LPOLESTREAM s, const void* p, DWORD n) {
  auto* m = reinterpret_cast<MemoryStream*>(s);
  const auto* b = static_cast<const uint8_t*>(p);
  m->bytes.insert(m->bytes.end(), b, b + n);
  return n;
}

OLESTREAMVTBL g_stream_methods = {stream_get, stream_put};

}  // namespace

MemoryStream::MemoryStream() : base{&g_stream_methods} {}

MemoryStream::MemoryStream(std::vector<uint8_t> from) : base{&g_stream_methods}, bytes(std::move(from)) {}

std::vector<uint8_t> encode_document(const std::vector<StoredObject>& objects) {
  w16::ByteWriter w;
  w.u32(kDocumentMagic);
  w.u32(kDocumentVersion);
  w.u32(uint32_t(objects.size()));
  for (const StoredObject& o : objects) {
    w.u32(uint32_t(o.name.size()));
    w.text(o.name);
    w.u32(uint32_t(o.record.size()));
    w.raw(o.record.data(), o.record.size());
  }
  return std::move(w.bytes);
}

std::optional<std::vector<StoredObject>> decode_document(std::span<const uint8_t> bytes) {
  w16::ByteReader r{bytes};
  if (r.u32() != kDocumentMagic || r.u32() != kDocumentVersion) return std::nullopt;
  uint32_t count = r.u32();
  if (!r.ok || count > kMaxObjects) return std::nullopt;
  std::vector<StoredObject> objects;
  for (uint32_t i = 0; i < count; ++i) {
    StoredObject o;
    uint32_t name_length = r.u32();
    if (!r.ok || name_length == 0 || name_length > kMaxObjectName) return std::nullopt;
    o.name = std::string(r.text(name_length));
    // The name is later passed on as a C string, which a NUL would cut short.
    if (o.name.find('\0') != std::string::npos) return std::nullopt;
    uint32_t record_length = r.u32();
    if (!r.ok || record_length > kMaxObjectBytes) return std::nullopt;
    std::span<const uint8_t> record = r.span(record_length);
    if (!r.ok) return std::nullopt;
    o.record.assign(record.begin(), record.end());
    objects.push_back(std::move(o));
  }
  // Bytes left after the last object make the document invalid.
  if (!r.ok || r.left() != 0) return std::nullopt;
  return objects;
}

}  // namespace olecontainer
