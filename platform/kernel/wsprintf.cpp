// wsprintf and wvsprintf with the Windows 3.x format rules.
#include <w16/kernel_text.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The output limit of the Windows call, the terminating NUL included.
constexpr size_t kOutputLimit = 1024;

// One conversion as parsed, fresh for each '%'. A precision of -1 means none was given, which
// differs from 0.
struct Spec {
  bool left = false;
  bool zero = false;
  bool alternate = false;
  bool is_long = false;
  int width = 0;
  int precision = -1;
};

// A body wider than the field is kept whole. Fill is used only on the left, since zeros after a
// number would change it.
void pad_to(std::string& out, const std::string& body, int width, char fill, bool left) {
  int pad = width - int(body.size());
  if (left) {
    out += body;
    if (pad > 0) out.append(size_t(pad), ' ');
  } else {
    if (pad > 0) out.append(size_t(pad), fill);
    out += body;
  }
}

// Sign and magnitude come separately, so the most negative number needs no signed negation.
void format_number(std::string& out, const Spec& spec, char type, uint32_t magnitude,
                   bool negative) {
  const char* digits = type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  unsigned base = (type == 'x' || type == 'X') ? 16 : 10;
  std::string text;
  // Lowest digit first, each put in front. Zero yields no digits here and gets its "0" from the
  // minimum below.
  for (uint32_t v = magnitude; v; v /= base) text.insert(text.begin(), digits[v % base]);
  // With a precision the digits are at least that many (and none for 0 with ".0").
  int min_digits = spec.precision >= 0 ? spec.precision : 1;
  if (int(text.size()) < min_digits) text.insert(0, size_t(min_digits) - text.size(), '0');
  const char* prefix = "";
  if (negative) prefix = "-";
  if (spec.alternate && base == 16 && magnitude) prefix = type == 'X' ? "0X" : "0x";
  // These zeros go between prefix and digits: "%05d" with -42 has 3 characters, so 2 zeros make
  // "-0042". Left alignment or a precision turns them off.
  if (spec.zero && !spec.left && spec.precision < 0) {
    int pad = spec.width - int(std::strlen(prefix) + text.size());
    if (pad > 0) text.insert(0, size_t(pad), '0');
  }
  pad_to(out, prefix + text, spec.width, ' ', spec.left);
}

}  // namespace

// The caller's buffer needs room for 1024 bytes, since no size is passed.
int wvsprintf(LPSTR out, LPCSTR format, va_list args) {
  if (!out) return 0;
  if (!format) format = "";
  std::string text;
  const char* p = format;
  while (*p && text.size() < kOutputLimit) {
    if (*p != '%') {
      text += *p++;
      continue;
    }
    ++p;
    Spec spec;
    for (;; ++p) {
      if (*p == '-') spec.left = true;
      else if (*p == '0') spec.zero = true;
      else if (*p == '#') spec.alternate = true;
      else break;
    }
    // Digits stop counting once the width reaches 1024, so it stays at 10239 or less and cannot
    // overflow.
    for (; *p >= '0' && *p <= '9'; ++p)
      if (spec.width < int(kOutputLimit)) spec.width = spec.width * 10 + (*p - '0');
    if (*p == '.') {
      spec.precision = 0;
      for (++p; *p >= '0' && *p <= '9'; ++p)
        if (spec.precision < int(kOutputLimit)) spec.precision = spec.precision * 10 + (*p - '0');
    }
    if (*p == 'l' || *p == 'L') {
      spec.is_long = true;
      ++p;
    }
    char type = *p;
    // The format ended inside a conversion: this leaves the outer loop, and the unfinished part
    // prints nothing.
    if (!type) break;
    ++p;
    switch (type) {
      case 'd':
      case 'i': {
        // Arguments arrive as int; a 16-bit caller's value is its low word.
        int v = va_arg(args, int);
        int32_t n = spec.is_long ? int32_t(v) : int32_t(int16_t(v));
        // Unsigned subtraction also works for -2147483648, which has no positive int32_t.
        uint32_t magnitude = n < 0 ? uint32_t(0) - uint32_t(n) : uint32_t(n);
        format_number(text, spec, type, magnitude, n < 0);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        unsigned v = va_arg(args, unsigned);
        uint32_t n = spec.is_long ? uint32_t(v) : uint32_t(uint16_t(v));
        format_number(text, spec, type, n, false);
        break;
      }
      case 'c': {
        char c = char(va_arg(args, int));
        pad_to(text, std::string(1, c), spec.width, spec.zero ? '0' : ' ', spec.left);
        break;
      }
      case 's': {
        const char* s = va_arg(args, const char*);
        if (!s) s = "(null)";
        // With a precision no byte beyond it is read, so the string need not be terminated.
        size_t n = spec.precision >= 0 ? strnlen(s, size_t(spec.precision)) : std::strlen(s);
        pad_to(text, std::string(s, n), spec.width, spec.zero ? '0' : ' ', spec.left);
        break;
      }
      default:
        // An unknown letter prints as itself and takes no argument; "%%" works this way too.
        text += type;
        break;
    }
  }
  // The loop checks the length only between items, so one wide item can overshoot and is cut here
  // to 1023.
  if (text.size() > kOutputLimit - 1) text.resize(kOutputLimit - 1);
  // Copied by length because "%c" with 0 puts a NUL inside the text.
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return int(text.size());
}

int wsprintf(LPSTR out, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintf(out, format, args);
  va_end(args);
  return n;
}
