// Fuzz target: what a hostile peer or a damaged container file hands OLE: a conversation's
// message bodies and an object record of a stream. Each is refused, or decodes to one that
// encodes back to the same bytes.
#include "ole/object_record.h"
#include "ole/ole_wire.h"

#include <cstdlib>
#include <cstring>

using namespace w16::ole;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  if (std::optional<WireMessage> m = decode_wire(bytes)) {
    std::vector<uint8_t> again = encode_wire(*m);
    if (again.size() != size + 4 || std::memcmp(again.data() + 4, data, size) != 0) std::abort();
  }
  if (std::optional<uint32_t> length = record_length(bytes)) {
    if (*length > kOleStreamCap) std::abort();
    if (size >= kRecordHead && size - kRecordHead == *length) {
      if (std::optional<ObjectRecord> r = decode_record(bytes.subspan(kRecordHead))) {
        std::vector<uint8_t> again = encode_record(*r);
        if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
      }
    }
  }
  return 0;
}
