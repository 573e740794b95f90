/*
 * Copies global memory blocks into bytes that can leave the process, and makes new blocks from
 * such bytes. data_of_block names the format through format_only and copies the contents; at the
 * other end block_of_data finds the local format through format_of and allocates. A metafile
 * picture takes its own path both ways, since its block holds a metafile handle and not the
 * drawing itself. An owner that drops a block passes its format to free_block, which needs it to
 * know whether a metafile goes too.
 */
#include "ole/ole_blocks.h"

#include <w16/windows.h>

#include <cstring>

namespace w16::ole {

namespace {

// Registered formats are numbered from 0xC000 up, at run time, so only numbers below that mean the
// same in two processes.
bool is_standard(OLECLIPFORMAT format) { return format < 0xC000; }

}  // namespace

WireData format_only(OLECLIPFORMAT format) {
  WireData d;
  if (is_standard(format)) {
    d.format = format;
  } else {
    char name[kOleMaxName + 1];
    int n = GetClipboardFormatName(format, name, sizeof name);
    // An unknown format leaves the name empty, which data_of_block takes as a failure.
    d.name.assign(name, n > 0 ? size_t(n) : 0);
  }
  return d;
}

OLECLIPFORMAT format_of(const WireData& d) {
  // A registered format crosses by name only: its number is the sender's own, which names
  // another format here, or none.
  if (d.name.empty()) return is_standard(d.format) ? d.format : 0;
  // A format is given by number or by name; a block that carries both counts as naming none.
  if (d.format != 0) return 0;
  return RegisterClipboardFormat(d.name.c_str());
}

std::optional<WireData> data_of_block(OLECLIPFORMAT format, HANDLE block) {
  WireData d = format_only(format);
  if (!is_standard(format) && d.name.empty()) return std::nullopt;
  DWORD size = GlobalSize(block);
  const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
  if (!p) return std::nullopt;
  if (format == CF_METAFILEPICT) {
    METAFILEPICT pict{};
    bool whole = size >= sizeof pict;
    if (whole) std::memcpy(&pict, p, sizeof pict);
    GlobalUnlock(block);
    if (!whole) return std::nullopt;
    // The picture's metafile stays the owner's: its bits come from a copy.
    HMETAFILE copy = CopyMetaFile(pict.hMF, nullptr);
    // GetMetaFileBits uses up the copy's handle and returns its memory, so freeing `bits` also
    // ends the copy.
    HGLOBAL bits = copy ? GetMetaFileBits(copy) : 0;
    if (!bits) return std::nullopt;
    const auto* b = static_cast<const uint8_t*>(GlobalLock(bits));
    if (b) d.bytes.assign(b, b + GlobalSize(bits));
    GlobalUnlock(bits);
    GlobalFree(bits);
    if (!b) return std::nullopt;
    d.picture = true;
    d.mapping_mode = pict.mm;
    d.x_ext = pict.xExt;
    d.y_ext = pict.yExt;
    return d;
  }
  if (size > kMaxWireData) {
    GlobalUnlock(block);
    return std::nullopt;
  }
  d.bytes.assign(p, p + size);
  GlobalUnlock(block);
  return d;
}

HANDLE block_of_data(const WireData& d) {
  OLECLIPFORMAT format = format_of(d);
  if (format == CF_METAFILEPICT || d.picture) {
    // The picture flag and the format must agree, or the bytes would be read as the wrong kind of
    // data.
    if (!d.picture || format != CF_METAFILEPICT) return 0;
    HGLOBAL bits = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(d.bytes.size()));
    if (!bits) return 0;
    if (void* b = GlobalLock(bits)) {
      std::memcpy(b, d.bytes.data(), d.bytes.size());
      GlobalUnlock(bits);
    }
    // On success the metafile takes over the memory in `bits`, so it is freed here only on
    // failure.
    HMETAFILE mf = SetMetaFileBits(bits);
    if (!mf) {
      GlobalFree(bits);
      return 0;
    }
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, sizeof(METAFILEPICT));
    auto* pict = h ? static_cast<METAFILEPICT*>(GlobalLock(h)) : nullptr;
    if (!pict) {
      DeleteMetaFile(mf);
      if (h) GlobalFree(h);
      return 0;
    }
    pict->mm = d.mapping_mode;
    pict->xExt = d.x_ext;
    pict->yExt = d.y_ext;
    pict->hMF = mf;
    GlobalUnlock(h);
    return h;
  }
  if (d.bytes.empty()) return 0;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(d.bytes.size()));
  if (!h) return 0;
  if (void* p = GlobalLock(h)) {
    std::memcpy(p, d.bytes.data(), d.bytes.size());
    GlobalUnlock(h);
  }
  return h;
}

void free_block(OLECLIPFORMAT format, HANDLE block) {
  if (!block) return;
  if (format == CF_METAFILEPICT) {
    // The metafile goes first, because its handle can be read only while the block still exists.
    if (auto* pict = static_cast<METAFILEPICT*>(GlobalLock(block))) {
      DeleteMetaFile(pict->hMF);
      GlobalUnlock(block);
    }
  }
  GlobalFree(block);
}

}  // namespace w16::ole
