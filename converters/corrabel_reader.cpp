// The Corrabel document reader.
//
// File layout:
//   0    1    0xFE
//   1    1    0x42
//   2    358  format block: 0 left margin column, 1 right margin column, 2 top margin and
//             3 bottom margin position (units of 144 twips), 6 indent column and 9 right
//             indent (columns) of indented paragraphs, 12 tab count n, 13.. n tab columns
//   360  342  nine font records of 38 bytes: 2 point size, 10 face name (28, NUL-ended)
//   702  ..   paragraphs: prefix bytes (0xF0 flags, character codes, 0x0C page break),
//             then text up to LF; 0xF1 before a paragraph brings a new format block,
//             0xF2 is dropped, 0xFC ends the document
// A column is 144 twips.
#include "corrabel_reader.h"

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
#include <span>
#include <string>
#include <string_view>

namespace kvrvk {
namespace {

using kvconv::clamp16;
using kvconv::FileFetch;

constexpr int kMagic0 = 0xFE, kMagic1 = 0x42;
constexpr size_t kFormatBlock = 358;
constexpr size_t kFontRecord = 38;
constexpr int kFonts = 9;
constexpr size_t kMaxTabs = 168;
constexpr int kColumn = 144;
constexpr size_t kTextBuffer = 512;
constexpr int kEndDocument = 0xFC, kNewFormat = 0xF1, kDropped = 0xF2, kFlags = 0xF0;
constexpr int kPageBreak = 0x0C, kLineFeed = 10;
constexpr int kFirstCode = 0xB1, kLastCode = 0xDF, kFirstFont = 0xC0;

struct Face {
  std::string_view in_file, to_host;
  int16_t family;
};
constexpr Face kFaces[] = {
    {"Orvane", "Tarvex", FAMILY_ROMAN},     {"Calbrisk", "Pollum", FAMILY_SWISS},
    {"Fenwit", "Quellan", FAMILY_SCRIPT},   {"Tamsor", "Gresk", FAMILY_MODERN},
    {"Relwyn Tor", "Hoskel", FAMILY_ROMAN}, {"Ambrin", "Tarvex Hol Cond", FAMILY_DECORATIVE},
};

// What the attribute codes 0xB1 to 0xB7 switch on (0xB1 nothing).
struct Attribute {
  int16_t attribute;
  int value;
};
constexpr Attribute kAttributes[7] = {
    {0, 0}, {CA_UNDERLINE, 2}, {CA_BOLD, 1}, {CA_ITALIC, 1},
    {CA_POSITION, 1}, {CA_POSITION, 2}, {CA_UNDERLINE, 1},
};

class Reader {
 public:
  Reader(HINSTANCE instance, HFILE file, kvconv::HostCalls host)
      : instance_(instance), in_(file), host_(host) {}

  int16_t run() {
    const int b0 = in_.get(), b1 = in_.get();
    if (b0 != kMagic0 || b1 != kMagic1) {
      _PRINTERROR(0, instance_, nullptr, IDS_UNREADABLE, MB_ICONEXCLAMATION);
      return CV_UNREADABLE;
    }
    if (in_.read(format_.data(), kFormatBlock) < kFormatBlock) return CV_UNREADABLE;
    MarginRecord margins{};
    margins.left = clamp16(format_[0] * kColumn);
    margins.top = clamp16(format_[2] * kColumn);
    margins.right = clamp16(std::max(0, (80 - format_[1]) * kColumn));
    margins.bottom = clamp16(std::max(0, (110 - format_[3]) * kColumn));
    define_tabs();
    host_.with(HM_MARGINS, 0, &margins);
    std::array<uint8_t, kFontRecord * kFonts> fonts;
    if (in_.read(fonts.data(), fonts.size()) < fonts.size()) return CV_UNREADABLE;
    define_fonts(fonts);
    while (paragraph()) {
    }
    return CV_DONE;
  }

 private:
  void define_tabs() {
    const size_t count = std::min<size_t>(format_[12], kMaxTabs);
    std::array<TabStop, kMaxTabs> stops{};
    for (size_t i = 0; i < count; ++i) stops[i] = TabStop{int16_t(format_[13 + i] * kColumn), 0};
    tab_set_ = host_.with(HM_DEFINETABS, int16_t(count), stops.data());
  }

  void define_fonts(const std::array<uint8_t, kFontRecord * kFonts>& bytes) {
    for (int i = 0; i < kFonts; ++i) {
      w16::ByteReader r(std::span<const uint8_t>(bytes).subspan(size_t(i) * kFontRecord, kFontRecord));
      r.skip(2);
      sizes_[i] = r.u8();
      r.skip(7);
      // A name without its NUL is cut to the 27 characters the record can hold.
      std::string_view field = r.field(28);
      std::string face(field.substr(0, std::min<size_t>(field.size(), 27)));
      int16_t family = FAMILY_DONTCARE;
      for (const Face& f : kFaces)
        if (face == f.in_file) {
          face = f.to_host;
          family = f.family;
          break;
        }
      fonts_[i] = host_.with(HM_DEFINEFONT, family, face.c_str());
      StyleRecord style = kvconv::default_style();
      style.font = uint8_t(fonts_[i]);
      style.point_size = sizes_[i];
      std::memcpy(style.name, "WPSTYLE_0", 10);
      style.name[8] = char('0' + i);
      styles_[i] = host_.with(HM_DEFINESTYLE, 0, &style);
    }
  }

  // One paragraph; false at the end of the document.
  bool paragraph() {
    flags_ = 0;
    spacing_ = 50;
    font_record_ = 0;
    marks_.fill(false);
    int c = in_.get();
    if (c == FileFetch::kEnd || c == kEndDocument) return false;
    if (c == kDropped) {
      c = in_.get();
    } else if (c == kNewFormat) {
      // A block cut short by the end of the file reads as zeros past what is there.
      format_.fill(0);
      const size_t got = in_.read(format_.data(), kFormatBlock);
      define_tabs();
      if (got < kFormatBlock) return false;
      c = in_.get();
    }
    // Prefix bytes.
    for (;; c = in_.get()) {
      if (c == FileFetch::kEnd) return false;
      if (c == kFlags) {
        const int u = in_.get();
        if (u == FileFetch::kEnd) return false;
        flags_ |= uint8_t(u & 0x6F);
        if (u & 0x10) {
          const int s = in_.get();
          if (s == FileFetch::kEnd) return false;
          spacing_ = s - 32;
        }
      } else if (c >= kFirstCode && c <= kLastCode) {
        code(c, true);
      } else if (c == kPageBreak) {
        host_(HM_PARAEND, 0, PARAEND_PAGE);
      } else {
        break;
      }
    }
    // Text.
    for (; c != FileFetch::kEnd && c != kLineFeed; c = in_.get()) {
      if (c == '\t' || (c >= 32 && c <= 176) || c == 224) {
        text_[count_++] = char(c);
        if (count_ == kTextBuffer) send_text();
      } else if (c >= kFirstCode && c <= kLastCode) {
        send_text();
        code(c, false);
      }
    }
    if (count_ > 0) send_text();
    host_(HM_PARAPROP, PP_LINESPACING, int16_t((spacing_ + 50) * 120 / 100));
    // Bit 0 justifies, bit 1 centres; both together name nothing and stay left.
    const int align = (flags_ & 3) == 1 ? 3 : (flags_ & 3) == 2 ? 1 : 0;
    host_(HM_PARAPROP, PP_ALIGN, align);
    if (flags_ & 0x0C) {
      host_(HM_PARAPROP, PP_FIRSTINDENT, format_[6] * kColumn);
      host_(HM_PARAPROP, PP_LEFTINDENT, format_[6] * kColumn);
      host_(HM_PARAPROP, PP_RIGHTINDENT, format_[9] * kColumn);
    }
    host_(HM_PARAPROP, PP_TABSET, tab_set_);
    host_(HM_APPLYSTYLE, styles_[font_record_], 0);
    host_(HM_PARAEND, 0, PARAEND_PARAGRAPH);
    return c != FileFetch::kEnd;
  }

  void send_text() {
    host_.with(HM_TEXT, int16_t(count_), text_.data());
    count_ = 0;
  }

  void code(int c, bool prefix) {
    if (c >= kFirstFont && c < kFirstFont + kFonts) {
      const int record = c - kFirstFont;
      if (prefix) {
        font_record_ = record;
        return;
      }
      host_(HM_CHARFORMAT, CF_SIZE, sizes_[record]);
      host_(HM_CHARFORMAT, CF_FONT, fonts_[record]);
      return;
    }
    if (c > kFirstCode + 6) return;  // 0xB8 to 0xBF and 0xC9 to 0xDF name nothing
    for (size_t i = 0; i < marks_.size(); ++i)
      if (marks_[i]) {
        if (kAttributes[i].attribute) host_(HM_CHARATTR, kAttributes[i].attribute, 0);
        marks_[i] = false;
      }
    const Attribute& on = kAttributes[c - kFirstCode];
    if (on.attribute) host_(HM_CHARATTR, on.attribute, on.value);
    marks_[size_t(c - kFirstCode)] = true;
  }

  HINSTANCE instance_;
  FileFetch in_;
  kvconv::HostCalls host_;
  std::array<uint8_t, kFormatBlock> format_{};
  int16_t tab_set_ = 0;
  std::array<int16_t, kFonts> fonts_{}, styles_{};
  std::array<uint8_t, kFonts> sizes_{};
  uint8_t flags_ = 0;
  int spacing_ = 50;
  int font_record_ = 0;
  std::array<bool, 7> marks_{};
  std::array<char, kTextBuffer> text_{};
  size_t count_ = 0;
};

}  // namespace

int16_t import_corrabel(HINSTANCE instance, WORD context, HFILE file, void* host_data,
                        ConverterHostProc host) {
  return Reader(instance, file, kvconv::HostCalls{context, host_data, host}).run();
}

}  // namespace kvrvk
