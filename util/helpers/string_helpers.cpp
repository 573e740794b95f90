// Small string helpers over ANSI text that every module imports.
#include <kvutil.h>
#include <w16/kernel.h>

#include <cstring>

namespace {

// AnsiLower and AnsiUpper convert one character when given it in place of a pointer.
int convert_one(int character, LPSTR (*convert)(LPSTR)) {
  auto c = static_cast<uintptr_t>(static_cast<BYTE>(character));
  return static_cast<BYTE>(reinterpret_cast<uintptr_t>(convert(reinterpret_cast<LPSTR>(c))));
}

// The longest text _LSTRNICMP compares.
constexpr int kCompareLimit = 255;

}  // namespace

int _UTTOLOWER(int character) { return convert_one(character, AnsiLower); }

int _UTTOUPPER(int character) { return convert_one(character, AnsiUpper); }

LPSTR _LSTPCPY(LPSTR destination, LPCSTR source) {
  while ((*destination = *source++) != '\0') ++destination;
  return destination;
}

LPSTR _LSTRCHR(LPCSTR text, int character) {
  const char c = static_cast<char>(character);
  for (LPCSTR p = text; *p; p = AnsiNext(p)) {
    if (*p == c) return const_cast<LPSTR>(p);
  }
  return nullptr;
}

LPSTR _LSTRRCHR(LPCSTR text, int character) {
  // Steps back from the terminating NUL (so NUL finds the end) down to the second
  // character; the first character is never examined.
  const char c = static_cast<char>(character);
  LPCSTR p = text + std::strlen(text);
  while (p > text) {
    if (*p == c) return const_cast<LPSTR>(p);
    p = AnsiPrev(text, p);
  }
  return nullptr;
}

LPSTR _GETFILEEXT(LPCSTR name) {
  LPSTR dot = _LSTRRCHR(name, '.');
  return dot ? dot : const_cast<LPSTR>(name + std::strlen(name));
}

int _LSTRNCMP(LPCSTR a, LPCSTR b, int n) {
  int difference = 0;
  for (int i = 0; i < n; ++i) {
    difference = static_cast<signed char>(a[i]) - static_cast<signed char>(b[i]);
    if (difference != 0 || a[i] == '\0' || b[i] == '\0') break;
  }
  return difference;
}

int _LSTRNICMP(LPCSTR a, LPCSTR b, int n) {
  if (n > kCompareLimit) n = kCompareLimit;
  if (n < 0) n = 0;
  char left[kCompareLimit + 1];
  char right[kCompareLimit + 1];
  lstrcpyn(left, a, n + 1);
  lstrcpyn(right, b, n + 1);
  return lstrcmpi(left, right);
}
