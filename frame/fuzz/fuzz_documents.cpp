// Fuzz target: how the frame tells a document's module: master.dat and a document of any
// bytes, and dropped-file blocks of any bytes read as DragQueryFile reads them.
//
// The input: master.dat, the document, then the bytes of a drop block (see
// w16::fuzz::split_input).
#include <w16/shellapi.h>
#include <w16/windows.h>

#include "fuzz_home.h"
#include "master_dat.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  w16::fuzz::start_home();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parts = w16::fuzz::split_input({data, size}, 3);
  w16::fuzz::write_file("MASTER.DAT", parts[0]);
  w16::fuzz::write_file("DOC.KDF", parts[1]);
  frame::document_module(w16::fuzz::dos_path("MASTER.DAT"), w16::fuzz::dos_path("DOC.KDF"));

  if (parts[2].empty()) return 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, DWORD(parts[2].size()));
  if (!block) return 0;
  std::memcpy(GlobalLock(block), parts[2].data(), parts[2].size());
  GlobalUnlock(block);
  HDROP drop = block;
  UINT count = DragQueryFile(drop, 0xFFFF, nullptr, 0);
  char name[140];
  for (UINT i = 0; i < count && i < 8; ++i) {
    UINT length = DragQueryFile(drop, i, nullptr, 0);
    UINT got = DragQueryFile(drop, i, name, sizeof name);
    if (got > length || got >= sizeof name) __builtin_trap();
  }
  POINT p;
  DragQueryPoint(drop, &p);
  DragFinish(drop);
  return 0;
}
