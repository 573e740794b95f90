// KERNEL global and local memory.
//
// Blocks are known by 16-bit handles; GlobalLock and LocalLock give their address. A block
// moves only when reallocated, and a fixed or locked block only when GMEM_MOVEABLE asks for
// it. Every new byte starts zeroed, whether or not ZEROINIT was asked for. Calls fail with 0.
// A handle is never the block's address, not even for a fixed block: lock it to get that.
#pragma once

#include <w16/wintypes.h>

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_LOWER GMEM_NOT_BANKED
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
// GlobalFlags results besides the lock count in the low byte.
#define GMEM_DISCARDED 0x4000
#define GMEM_LOCKCOUNT 0x00FF

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
#define LMEM_DISCARDABLE 0x0F00
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define NONZEROLHND LMEM_MOVEABLE
#define NONZEROLPTR LMEM_FIXED
#define LMEM_DISCARDED 0x4000
#define LMEM_LOCKCOUNT 0x00FF

W16API HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
W16API HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);
W16API void* GlobalLock(HGLOBAL mem);
// Nonzero while the block stays locked.
W16API BOOL GlobalUnlock(HGLOBAL mem);
// 0 when freed, else the handle.
W16API HGLOBAL GlobalFree(HGLOBAL mem);
W16API DWORD GlobalSize(HGLOBAL mem);
W16API UINT GlobalFlags(HGLOBAL mem);
// The block that holds the address: its handle in both words (handle and selector are one
// here), 0 when no block holds it.
W16API DWORD GlobalHandle(LPCVOID address);
// Memory is not compacted here; both answer a large figure, since the host's memory is not
// counted.
W16API DWORD GlobalCompact(DWORD min_free);
W16API DWORD GetFreeSpace(UINT flags);
#define GlobalDiscard(mem) GlobalReAlloc((mem), 0, GMEM_MOVEABLE)

W16API HLOCAL LocalAlloc(UINT flags, UINT bytes);
W16API HLOCAL LocalReAlloc(HLOCAL mem, UINT bytes, UINT flags);
W16API void* LocalLock(HLOCAL mem);
W16API BOOL LocalUnlock(HLOCAL mem);
W16API HLOCAL LocalFree(HLOCAL mem);
W16API UINT LocalSize(HLOCAL mem);
W16API UINT LocalFlags(HLOCAL mem);
W16API HLOCAL LocalHandle(const void* address);
#define LocalDiscard(mem) LocalReAlloc((mem), 0, LMEM_MOVEABLE)

// Data segments never move here; locking one does nothing.
W16API HGLOBAL LockSegment(UINT segment);
W16API void UnlockSegment(UINT segment);
#define LockData(dummy) LockSegment((UINT)-1)
#define UnlockData(dummy) UnlockSegment((UINT)-1)
