// Byte-block helpers that the suite imports instead of the C library's.
#include <kvutil.h>

#include <cstring>

void* _FMEMSET(void* destination, int byte, size_t n) {
  if (n) std::memset(destination, byte, n);
  return destination;
}

void* _FMEMCPY(void* destination, const void* source, size_t n) {
  // Callers rely on a forward byte copy, so overlapping blocks where the destination
  // lies above the source repeat the leading bytes.
  auto* d = static_cast<unsigned char*>(destination);
  const auto* s = static_cast<const unsigned char*>(source);
  for (size_t i = 0; i < n; ++i) d[i] = s[i];
  return destination;
}

void _FMEMMOVE(void* destination, const void* source, size_t n) {
  if (n) std::memmove(destination, source, n);
}

int _FMEMCMP(const void* a, const void* b, size_t n) {
  const auto* x = static_cast<const signed char*>(a);
  const auto* y = static_cast<const signed char*>(b);
  for (size_t i = 0; i < n; ++i) {
    if (x[i] != y[i]) return x[i] > y[i] ? 1 : -2;
  }
  return 0;
}

void* _FMEMCHR(const void* block, int byte, size_t n) {
  if (!n) return nullptr;
  return const_cast<void*>(std::memchr(block, byte & 0xFF, n));
}
