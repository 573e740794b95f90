// The QZB:Tessaly 3.x document reader.
//
// File layout (words 16-bit little-endian):
//   0    2   left margin column
//   2    2   right margin column
//   9    10  "VOLTIKDOC3"
//   22   2   top margin, lines
//   24   2   bottom margin, lines
//   400  2   version, at least 4
//   512  ..  lines: a flag byte (0x0E ends the document, 0xCC a dropped line, flags with
//            0xE8 a page break; bit 7 line spacing, bit 7 with bit 6 a paragraph-flags
//            byte follows), then characters up to CR; a character with bit 7 is followed
//            by an attribute byte (and, when that has bit 6, one more)
// The header is read as its first 502 bytes; 502 to 511 are skipped.
#include "tessaly_reader.h"

#include "converter_strings.h"
#include "file_fetch.h"
#include "host_calls.h"
#include "style_defaults.h"

#include <kvutil.h>
#include <w16/byte_io.h>
#include <w16/windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace kvrty {
namespace {

using kvconv::clamp16;
using kvconv::FileFetch;

constexpr size_t kHeader = 502, kHeaderGap = 10;
constexpr std::string_view kMagic = "VOLTIKDOC3";
constexpr size_t kMagicAt = 9, kTopAt = 22, kVersionAt = 400;  // the bottom margin follows the top
constexpr int kLowestVersion = 4;
constexpr int kColumn = 144;
constexpr long long kPageLines = 132, kPageTwips = 33120;
constexpr size_t kTextBuffer = 512;
constexpr int kEndDocument = 0x0E, kDroppedLine = 0xCC, kPageBreakBits = 0xE8, kReturn = 13;
constexpr uint8_t kNoAttributes = 255;

// The attribute bits, in the order they are switched.
struct Attribute {
  uint8_t bit;
  int16_t attribute;
  int value;
};
constexpr Attribute kAttributes[] = {
    {1, CA_UNDERLINE, 1}, {2, CA_BOLD, 1}, {4, CA_ITALIC, 1}, {8, CA_POSITION, 2}, {16, CA_POSITION, 1},
};

class Reader {
 public:
  Reader(HINSTANCE instance, HFILE file, kvconv::HostCalls host)
      : instance_(instance), in_(file), host_(host) {}

  int16_t run() {
    std::array<uint8_t, kHeader> header;
    if (in_.read(header.data(), kHeader) < kHeader || !in_.skip(kHeaderGap)) return CV_UNREADABLE;
    w16::ByteReader r(header);
    const uint16_t left = r.u16(), right = r.u16();
    r.seek(kMagicAt);
    const std::string_view magic = r.text(kMagic.size());
    r.seek(kTopAt);
    const uint16_t top = r.u16(), bottom = r.u16();
    r.seek(kVersionAt);
    const uint16_t version = r.u16();
    if (version < kLowestVersion || magic != kMagic) {
      _PRINTERROR(0, instance_, nullptr, IDS_UNREADABLE, MB_ICONEXCLAMATION);
      return CV_UNREADABLE;
    }
    MarginRecord margins{};
    margins.left = clamp16((long long)left * kColumn);
    margins.right = clamp16(std::max(0LL, (80LL - right) * kColumn));
    margins.top = clamp16(top * kPageTwips / kPageLines);
    margins.bottom = clamp16(bottom * kPageTwips / kPageLines);
    host_.with(HM_MARGINS, 0, &margins);
    StyleRecord style = kvconv::default_style();
    style.font = 0;
    style.point_size = 12;
    std::memcpy(style.name, "WPSTYLE_0", 10);
    style_ = host_.with(HM_DEFINESTYLE, 0, &style);
    for (;;) {
      const Step step = line();
      if (step == Step::End) return CV_DONE;
      if (step == Step::Unreadable) return CV_UNREADABLE;
    }
  }

 private:
  enum class Step { Next, End, Unreadable };

  // Skips up to and including the next CR; false when the file ends first.
  bool skip_line() {
    for (int c; (c = in_.get()) != FileFetch::kEnd;)
      if (c == kReturn) return true;
    return false;
  }

  Step line() {
    state_ = kNoAttributes;
    marks_.fill(false);
    attributed_last_ = false;
    paragraph_flags_ = 0;
    const int f = in_.get();
    if (f == FileFetch::kEnd || f == kEndDocument) return Step::End;
    if (f == kDroppedLine) return in_.skip(3) && skip_line() ? Step::Next : Step::Unreadable;
    if ((f & kPageBreakBits) == kPageBreakBits) {
      if (!in_.skip(3) || !skip_line()) return Step::Unreadable;
      host_(HM_PARAEND, 0, PARAEND_PAGE);
      return Step::Next;
    }
    // A line without bit 7 carries no spacing of its own: single.
    spacing_ = (f & 0x80) ? ((f & 2) ? 200 : 100) : 100;
    if ((f & 0xC0) == 0xC0) {
      const int p = in_.get();
      if (p == FileFetch::kEnd) return Step::Unreadable;
      paragraph_flags_ = uint8_t(p);
    }
    for (;;) {
      int c = in_.get();
      if (c == FileFetch::kEnd || c == kReturn) {
        // A last line that ends with the file still reaches the host whole.
        end_line();
        return c == kReturn ? Step::Next : Step::End;
      }
      if (c & 0x80) {
        int a = in_.get();
        if (a == FileFetch::kEnd) {
          end_line();
          return Step::End;
        }
        if (a & 0x40) {
          const int b = in_.get();
          if (b == FileFetch::kEnd) {
            end_line();
            return Step::End;
          }
          a |= (b & 6) << 2;
        }
        c &= 0x7F;
        if (uint8_t(a) != state_) {
          send_text();
          set_attributes(uint8_t(a));
          state_ = uint8_t(a);
        }
        attributed_last_ = true;
      } else if (attributed_last_) {
        send_text();
        for (size_t i = 0; i < std::size(kAttributes); ++i)
          if (marks_[i]) {
            host_(HM_CHARATTR, kAttributes[i].attribute, 0);
            marks_[i] = false;
          }
        state_ = kNoAttributes;
        attributed_last_ = false;
      }
      if (c == '\t' || (c >= 32 && c <= 127)) {
        text_[count_++] = char(c);
        if (count_ == kTextBuffer) send_text();
      }
    }
  }

  void end_line() {
    if (count_ > 0) send_text();
    host_(HM_APPLYSTYLE, style_, 0);
    host_(HM_PARAPROP, PP_LINESPACING, int16_t(spacing_ * 120 / 100));
    host_(HM_PARAPROP, PP_ALIGN, (paragraph_flags_ & 2) ? 1 : 0);
    if (paragraph_flags_ & 3) {
      host_(HM_PARAEND, 0, PARAEND_PARAGRAPH);
    } else {
      static const char kBlank = ' ';
      host_.with(HM_TEXT, 1, &kBlank);  // the next line goes on with this paragraph
    }
  }

  void set_attributes(uint8_t a) {
    for (size_t i = 0; i < std::size(kAttributes); ++i)
      if (marks_[i] && !(a & kAttributes[i].bit)) {
        host_(HM_CHARATTR, kAttributes[i].attribute, 0);
        marks_[i] = false;
      }
    for (size_t i = 0; i < std::size(kAttributes); ++i)
      if (a & kAttributes[i].bit) {
        host_(HM_CHARATTR, kAttributes[i].attribute, kAttributes[i].value);
        marks_[i] = true;
      }
  }

  void send_text() {
    host_.with(HM_TEXT, int16_t(count_), text_.data());
    count_ = 0;
  }

  HINSTANCE instance_;
  FileFetch in_;
  kvconv::HostCalls host_;
  int16_t style_ = 0;
  uint8_t state_ = kNoAttributes;
  std::array<bool, 5> marks_{};
  bool attributed_last_ = false;
  uint8_t paragraph_flags_ = 0;
  int spacing_ = 100;
  std::array<char, kTextBuffer> text_{};
  size_t count_ = 0;
};

}  // namespace

int16_t import_tessaly(HINSTANCE instance, WORD context, HFILE file, void* host_data,
                       ConverterHostProc host) {
  return Reader(instance, file, kvconv::HostCalls{context, host_data, host}).run();
}

}  // namespace kvrty
