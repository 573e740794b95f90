// The KERNEL string helpers. ANSI is a single-byte set, so a character is one byte.
#include <w16/kernel_text.h>

#include <cstring>

int lstrlen(LPCSTR text) { return text ? int(std::strlen(text)) : 0; }

LPSTR lstrcpy(LPSTR to, LPCSTR from) {
  if (!to) return nullptr;
  if (!from) from = "";
  // The + 1 carries the terminator, and memmove permits overlap, so text can be shifted within its
  // own buffer.
  std::memmove(to, from, std::strlen(from) + 1);
  return to;
}

LPSTR lstrcat(LPSTR to, LPCSTR from) {
  if (!to) return nullptr;
  // A null source appends nothing, since lstrcpy reads it as empty.
  lstrcpy(to + std::strlen(to), from);
  return to;
}

LPSTR lstrcpyn(LPSTR to, LPCSTR from, int size) {
  if (!to || size <= 0) return to;
  if (!from) from = "";
  // One byte is kept for the terminator: size 4 and "abcdef" give "abc".
  size_t n = strnlen(from, size_t(size) - 1);
  std::memmove(to, from, n);
  to[n] = '\0';
  return to;
}

LPSTR AnsiNext(LPCSTR current) {
  if (!current || !*current) return const_cast<LPSTR>(current);
  return const_cast<LPSTR>(current + 1);
}

LPSTR AnsiPrev(LPCSTR start, LPCSTR current) {
  // Stepping back stops at start, also for a null current.
  if (!current || current <= start) return const_cast<LPSTR>(start);
  return const_cast<LPSTR>(current - 1);
}
