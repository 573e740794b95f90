// Fuzz target: what a hostile peer or a damaged container file hands OLE: a conversation's
// message bodies and an object record of a stream. Each is refused, or decodes to one that
// encodes back to the same bytes. The data blocks of a message that decodes become this
// process's own blocks as a receiver makes them, are read back as a sender reads them (the
// same bytes, but for a picture's metafile, which GDI may store anew), and a picture is
// played as a container draws it.
#include <w16/windows.h>

#include "fuzz_home.h"
#include "ole/object_record.h"
#include "ole/ole_blocks.h"
#include "ole/ole_wire.h"

#include <cstdlib>
#include <cstring>

using namespace w16::ole;

namespace {

void receive_blocks(const WireMessage& m) {
  for (const WireData& d : m.data) {
    OLECLIPFORMAT format = format_of(d);
    HANDLE block = block_of_data(d);
    if (!block) continue;
    if (!format) {  // bytes of no format the receiver knows: callers drop them
      GlobalFree(block);
      continue;
    }
    std::optional<WireData> back = data_of_block(format, block);
    if (!back || back->picture != d.picture) std::abort();
    if (!d.picture && back->bytes != d.bytes) std::abort();
    if (d.picture) {
      auto* pict = static_cast<METAFILEPICT*>(GlobalLock(block));
      HDC dc = CreateCompatibleDC(0);
      HBITMAP surface = CreateBitmap(16, 16, 1, 24, nullptr);
      HGDIOBJ old = SelectObject(dc, surface);
      SetMapMode(dc, MM_ANISOTROPIC);
      SetViewportExt(dc, 16, 16);
      PlayMetaFile(dc, pict->hMF);
      SelectObject(dc, old);
      DeleteObject(surface);
      DeleteDC(dc);
      GlobalUnlock(block);
    }
    free_block(format, block);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  w16::fuzz::start_home();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  if (std::optional<WireMessage> m = decode_wire(bytes)) {
    std::vector<uint8_t> again = encode_wire(*m);
    if (again.size() != size + 4 || std::memcmp(again.data() + 4, data, size) != 0) std::abort();
    receive_blocks(*m);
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
