// Drag and drop: accepting files, the HDROP block and the drop from the host.
#include "shell/drag_drop.h"

#include <w16/byte_io.h>
#include <w16/host_drop.h>
#include <w16/kernel_memory.h>
#include <w16/winuser.h>

#include "kernel/codepage.h"
#include "kernel/dos_path.h"

#include <cstring>
#include <optional>

namespace w16::shell {

namespace {

// The header is four 16-bit fields, 8 bytes; read_drop refuses a smaller offset, since the names
// would then overlap the header.
constexpr uint16_t kNamesOffset = 8;

// The names stay usable only while the block is locked, so a DropBlock must not outlive the
// LockedDrop that holds it.
struct DropBlock {
  POINT point{};
  bool in_nonclient = false;
  std::vector<std::string_view> names;
};

// Reads the block whole; empty when the handle is not a block or the bytes do not hold
// a complete list. The views point into the locked block.
std::optional<DropBlock> read_drop(const uint8_t* base, DWORD size) {
  ByteReader r(std::span<const uint8_t>(base, size));
  DropBlock d;
  uint16_t names_at = r.u16();
  // The cast to int16_t brings the sign back: a stored 0xFFFF is -1, a point just left of the
  // client area.
  d.point.x = int16_t(r.u16());
  d.point.y = int16_t(r.u16());
  d.in_nonclient = r.u16() != 0;
  if (!r.ok || names_at < kNamesOffset || names_at > size) return std::nullopt;
  r.seek(names_at);
  while (r.ok) {
    std::string_view name = r.c_string();
    if (!r.ok) return std::nullopt;
    // The empty name is the closing NUL of the list. What follows it is ignored, since GlobalSize
    // may report more than was asked for.
    if (name.empty()) return d;
    d.names.push_back(name);
  }
  return std::nullopt;
}

// Locks the block for the length of one call.
class LockedDrop {
 public:
  // A block can be locked and still not parse, so locked_ is kept apart from block_: the
  // destructor must unlock in both cases.
  explicit LockedDrop(HDROP drop) : drop_(drop) {
    if (auto* p = static_cast<const uint8_t*>(GlobalLock(drop))) {
      locked_ = true;
      block_ = read_drop(p, GlobalSize(drop));
    }
  }
  ~LockedDrop() {
    if (locked_) GlobalUnlock(drop_);
  }
  LockedDrop(const LockedDrop&) = delete;
  LockedDrop& operator=(const LockedDrop&) = delete;
  const DropBlock* get() const { return block_ ? &*block_ : nullptr; }

 private:
  HDROP drop_;
  bool locked_ = false;
  std::optional<DropBlock> block_;
};

}  // namespace

// One name "C:\A" makes 8 + 5 + 1 = 14 bytes. The caller owns the block until it is handed to a
// receiver.
HDROP make_drop_block(POINT client_point, bool in_nonclient, const std::vector<std::string>& names) {
  ByteWriter w;
  w.u16(kNamesOffset);
  w.u16(uint16_t(client_point.x));
  w.u16(uint16_t(client_point.y));
  w.u16(in_nonclient ? 1 : 0);
  for (const std::string& name : names) w.c_string(name);
  w.u8(0);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, DWORD(w.bytes.size()));
  if (!block) return 0;
  void* p = GlobalLock(block);
  if (!p) {
    GlobalFree(block);
    return 0;
  }
  std::memcpy(p, w.bytes.data(), w.bytes.size());
  GlobalUnlock(block);
  return block;
}

HWND drop_target_at(POINT screen_point) {
  for (HWND h = WindowFromPoint(screen_point); h; h = GetParent(h))
    if (GetWindowLong(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) return h;
  return 0;
}

}  // namespace w16::shell

using namespace w16::shell;

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  if (!IsWindow(hwnd)) return;
  LONG ex = GetWindowLong(hwnd, GWL_EXSTYLE);
  SetWindowLong(hwnd, GWL_EXSTYLE, accept ? ex | WS_EX_ACCEPTFILES : ex & ~WS_EX_ACCEPTFILES);
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size) {
  LockedDrop locked(drop);
  const DropBlock* d = locked.get();
  if (!d) return 0;
  // The index 0xFFFF asks for the number of names, so it has to be tested before the range check,
  // which would refuse it.
  if (index == 0xFFFF) return UINT(d->names.size());
  if (index >= d->names.size()) return 0;
  std::string_view name = d->names[index];
  // The length leaves out the NUL; a caller sizing a buffer from it needs one byte more.
  if (!buffer) return UINT(name.size());
  if (size == 0) return 0;
  // Room is kept for the NUL: a size of 5 and a name of 8 characters copy 4 and return 4. A size
  // of 0 has returned above, as size - 1 would wrap.
  size_t n = std::min<size_t>(name.size(), size - 1);
  std::memcpy(buffer, name.data(), n);
  buffer[n] = 0;
  return UINT(n);
}

BOOL DragQueryPoint(HDROP drop, POINT* point) {
  LockedDrop locked(drop);
  const DropBlock* d = locked.get();
  if (!d) return FALSE;
  if (point) *point = d->point;
  // The point is filled in either way; FALSE also stands for a drop outside the client area, not
  // just for a bad block.
  return d->in_nonclient ? FALSE : TRUE;
}

void DragFinish(HDROP drop) { GlobalFree(drop); }

// Finds the receiver, builds the block and posts it. Returns the receiver, or 0 when nothing was
// posted.
HWND w16_host_drop_files(int x, int y, const char* const* paths, int count) {
  POINT screen{int16_t(x), int16_t(y)};
  HWND target = drop_target_at(screen);
  if (!target || !paths) return 0;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    // A null path or one with no DOS form is skipped, and the drop goes on with the others.
    if (!paths[i]) continue;
    std::optional<std::string> dos = w16::dos::from_host(paths[i]);
    // The DOS path is in the OEM code page and the block holds ANSI, so it is converted by way of
    // UTF-8.
    if (dos) names.push_back(w16::cp::utf8_to_ansi(w16::cp::oem_to_utf8(*dos)));
  }
  if (names.empty()) return 0;
  POINT client = screen;
  ScreenToClient(target, &client);
  RECT rc;
  GetClientRect(target, &rc);
  // Both the rectangle and the point are in client coordinates by now, which the test needs.
  HDROP drop = make_drop_block(client, !PtInRect(&rc, client), names);
  if (!drop) return 0;
  // Once posted, the block is the receiver's, to free with DragFinish; it is freed here only when
  // the post fails.
  if (!PostMessage(target, WM_DROPFILES, drop, 0)) {
    GlobalFree(drop);
    return 0;
  }
  return target;
}
