/*
 * Walks value and pattern side by side and, on a mismatch, goes back only to the last "*" passed.
 * matchPattern strips trailing blanks from copies and hands them to matchWildcard, which does the
 * comparing.
 */
#include "wildcard.h"

#include <cctype>
#include <cstring>
#include <string>

namespace kvdbmn {

namespace {

// The cast matters: toupper is undefined for negative char values, which accented letters can
// have.
unsigned char upper(char ch) { return static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(ch))); }

bool isSpecial(char ch) { return ch == '*' || ch == '?' || ch == '+' || ch == '\\'; }

}  // namespace

int matchWildcard(const char* value, const char* pattern) {
  const char* v = value;
  const char* p = pattern;
  if (*p != '*' && *p != ' ')
    while (*v == ' ') ++v;
  char previous = 0;
  const char* lastStar = nullptr;    // the last "*" passed
  const char* starMatch = nullptr;   // where the character after it was found
  int remembered = 0;
  while (*p && *v) {
    if (*p == '*') {
      char next = p[1];
      if (!next) {
        // For "Smith" and "Sm*" the star is met at offset 2, giving 3. Only the first star sets
        // the position.
        if (!remembered) remembered = int(v - value) + 1;
        v += std::strlen(v);
        ++p;
        break;
      }
      const char* found = std::strchr(v, next);
      if (!found) return 0;
      if (!remembered) remembered = int(found - value) + 1;
      lastStar = p;
      starMatch = found;
      v = found;
      ++p;
      continue;
    }
    if (*p == '?') {
      previous = '?';
      ++p;
      ++v;
      continue;
    }
    if (*p == '+') {
      if (*v != previous) return 0;
      while (*v && *v == previous) ++v;
      ++p;
      continue;
    }
    bool escaped = *p == '\\' && isSpecial(p[1]);
    char want = escaped ? p[1] : *p;
    bool same = escaped ? want == *v : upper(want) == upper(*v);
    if (same) {
      previous = want;
      p += escaped ? 2 : 1;
      ++v;
      continue;
    }
    // Retries the last star one character further on. With "abcabd" and "*abd" the first try at
    // offset 0 fails on "c", the next finds offset 3, and the answer stays 1.
    if (lastStar) {
      p = lastStar;
      v = starMatch + 1;
      continue;
    }
    // "Sm*" gives -1 for "Tom", since S sorts before T, and 0 for "Jones".
    return upper(want) < static_cast<unsigned char>(upper(*v)) ? -1 : 0;
  }
  int matched = remembered ? remembered : 1;
  if (!*p) return *v ? -1 : matched;
  // A single star left over matches the empty rest, as "Smith*" does with "Smith".
  if (p[0] == '*' && p[1] == '\0') return matched;
  return 0;
}

int matchPattern(const char* value, const char* pattern, int length) {
  std::string v = value;
  std::string p = length > 0 ? std::string(pattern, strnlen(pattern, size_t(length))) : std::string(pattern);
  while (!v.empty() && v.back() == ' ') v.pop_back();
  while (!p.empty() && p.back() == ' ') p.pop_back();
  if (v.empty() && p.empty()) return 1;
  return matchWildcard(v.c_str(), p.c_str());
}

}  // namespace kvdbmn
