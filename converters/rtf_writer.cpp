// The RTF writer. The host drives it: each enumeration message hands the host one of the
// exported callbacks, and the host calls it once per font, style, tab set or body item.
// Control words and fixed pieces come from the library's string table.
//
// The writer keeps the output readable by any RTF reader: a character format that differs
// from the paragraph style's goes into a group of its own, "\pard" is followed by the
// paragraph's style again and makes every paragraph property be written anew, and text is
// escaped whole ("\\", "\{", "\}", "\tab ", "\'hh"), never split inside an escape by the
// wrapping of lines at 100 characters.
#include "rtf_writer.h"

#include "rtf_writer_strings.h"
#include "style_defaults.h"

#include <w16/windows.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kvrtf {
namespace {

constexpr size_t kLineLimit = 100;
// The size is checked after an append, so a block handed to _lwrite can be larger than this.
constexpr size_t kOutputBuffer = 4096;
constexpr int kForgotten = INT_MIN;  // a value no paragraph has: the next is written
// The strings are loaded as one run of ids and indexed from the first, so these two must stay the
// lowest and highest of it. The font families start at 4096, outside the run, and are loaded on
// their own.
constexpr int kFirstString = IDS_RTF_HEADER, kLastString = IDS_RTF_TQDEC;
constexpr int kFamilies = 6;

struct Format {
  int font = 0;
  int size = kvconv::kDefaultPointSize;
  uint8_t attributes = 0;
  bool operator==(const Format&) const = default;
};

Format format_of(const StyleRecord& s) { return {s.font, s.point_size, s.attributes}; }

// Keeps what was last written beside what the host last asked for, so format words go out on a
// change. Character formats wait in current_ until text arrives, while paragraph properties are
// written as they come and mark the paragraph as changed for paragraph_end().
class Writer {
 public:
  // The file stays the caller's: the writer appends to it and does not close it.
  Writer(HINSTANCE instance, HFILE file) : file_(file) {
    out_.reserve(kOutputBuffer * 2);
    for (int id = kFirstString; id <= kLastString; ++id) strings_[id - kFirstString] = load(instance, id);
    for (int f = 0; f < kFamilies; ++f) families_[f] = load(instance, IDS_RTF_FAMILY + f);
    kvconv::default_style(style_);
    // Reads style_, so it has to follow default_style().
    forget_paragraph();
  }

  bool failed() const { return failed_; }

  // ---- output ----

  const std::string& string(int id) const { return strings_[id - kFirstString]; }

  // One piece: written, counted on the line, and the line broken when it passed the limit.
  void piece(std::string_view text) {
    raw(text);
    line_ += text.size();
    // The break comes after the piece, so a control word is never cut; a single long piece can run
    // past the limit.
    if (line_ > kLineLimit) new_line();
  }
  void piece(int id) { piece(string(id)); }
  void format(const char* pattern, long value) {
    char text[48];
    std::snprintf(text, sizeof text, pattern, value);
    piece(text);
  }
  void new_line() {
    raw("\r\n");
    line_ = 0;
  }

  bool flush() {
    if (!out_.empty() && !failed_) {
      const UINT written = _lwrite(file_, out_.data(), UINT(out_.size()));
      // A short count and an error return both differ from the size, so either one ends the run as
      // failed.
      if (written != out_.size()) failed_ = true;
    }
    // Emptied after a failure too, so the buffer does not grow while the host goes on enumerating.
    out_.clear();
    return !failed_;
  }

  // ---- the document ----

  void face(int number, const FaceRecord& f) {
    piece(IDS_RTF_OPEN);
    format("\\f%ld", number);
    // The family is the high four bits: 0x22 gives 2, the third string, \fswiss. A value of 6 or
    // more falls back to the first, \fnil.
    const int family = f.pitch_and_family >> 4;
    piece(families_[family < kFamilies ? family : 0]);
    piece(escaped_name(f.name, sizeof f.name));
    piece(";}");
  }

  // Writes one stylesheet entry and keeps a copy of the record, which select_style() needs when
  // the body names the style. A number that comes twice keeps the later record.
  void style(int number, const StyleRecord& s) {
    StyleRecord kept;
    kvconv::default_style(kept);
    std::memcpy(&kept, &s, sizeof kept);
    styles_[number] = kept;
    piece(IDS_RTF_OPEN);
    format("\\s%ld", number);
    // Zero is left out here and for the properties below, as it is what a reader assumes without
    // the word; font 0 is the default named by \deff0 in the header.
    if (s.font != 0) format("\\f%ld", s.font);
    // RTF counts font sizes in half points, so 12 points become \fs24.
    format("\\fs%ld", 2L * s.point_size);
    if (s.attributes & SB_RAISED) piece("\\up6");
    if (s.attributes & SB_LOWERED) piece("\\dn6");
    if (s.attributes & SB_BOLD) piece("\\b");
    if (s.attributes & SB_ITALIC) piece("\\i");
    if (s.attributes & SB_UNDERLINE) piece("\\ul");
    if (s.attributes & SB_WORDUNDERLINE) piece("\\ulw");
    if (s.attributes & SB_CAPS) piece("\\caps");
    if (s.alignment == 1) piece("\\qc");
    if (s.alignment == 2) piece("\\qr");
    if (s.alignment == 3) piece("\\qj");
    if (s.left_indent != 0) format("\\li%ld", s.left_indent);
    if (s.first_indent != 0) format("\\fi%ld", s.first_indent);
    if (s.right_indent != 0) format("\\ri%ld", s.right_indent);
    // Spacing is held as a percentage of the type size, so the style's own size is needed: 50
    // percent of 12 points gives \sb120.
    if (s.space_before != 0) format("\\sb%ld", twips(s.space_before, s.point_size));
    if (s.space_after != 0) format("\\sa%ld", twips(s.space_after, s.point_size));
    // The blank that ends "\snext" and the name go in one piece: a line broken between
    // them would make the blank part of the name.
    piece("\\snext" + std::to_string(s.next_style < 0 ? 0 : s.next_style) + " " +
          escaped_name(s.name, sizeof s.name));
    piece(";}");
  }

  // An alignment word applies to the \tx that follows it, so it goes first; a stop of another type
  // gets none and is a left tab.
  void tabs(int count, const TabStop* stops) {
    for (int i = 0; i < count; ++i) {
      const int type = stops[i].type;
      if (type == 1) piece(IDS_RTF_TQC);
      if (type == 2) piece(IDS_RTF_TQR);
      if (type == 3) piece(IDS_RTF_TQDEC);
      format("\\tx%ld ", stops[i].position);
    }
  }

  // The first paragraph's style, after "\pard\plain ".
  void start_body(int first_style) {
    // The style must be selected first: the two calls after it read style_, and its number goes
    // into the output.
    select_style(first_style);
    forget_paragraph();
    write_style_choice();
  }

  // Ends the paragraph and sets up the next one. \par is written before the group is closed or
  // \pard is given, because either of these would take the finished paragraph's properties away
  // before they were applied.
  void paragraph_end(int next_style, int flags) {
    if (flags & BODY_LINEBREAK) new_line();
    if (flags & BODY_PAGEBREAK) {
      new_line();
      piece("\\page ");
    }
    new_line();
    piece("\\par ");
    bool pard = false;
    if (group_open_) {
      // Closing the group also drops paragraph words written inside it, so \pard follows to reach
      // a known state whether or not a property changed.
      piece(IDS_RTF_CLOSE_PARD);
      group_open_ = false;
      pard = true;
    } else if (paragraph_changed_) {
      piece(IDS_RTF_PARD);
      pard = true;
    }
    paragraph_changed_ = false;
    const bool other_style = next_style != style_number_;
    // Also resets current_ and written_ to the new style's format, so character changes of the old
    // paragraph do not carry over.
    select_style(next_style);
    // After "\pard" every reader takes the paragraph as its style again only when told.
    if (pard || other_style) write_style_choice();
    // Works on the style just selected, so it has to come after select_style().
    if (pard) forget_paragraph();
  }

  // Nothing is written here: write_format() compares the result when text arrives, so changes that
  // cancel out before any text leave no trace.
  void character_format(int code, int value) {
    if (code == CF_FONT) current_.font = value;
    else if (code == CF_SIZE && value != 0) current_.size = value;
  }

  void paragraph_property(int property, int value, HFILE file, ConverterHostProc host, WORD context) {
    switch (property) {
      case PP_TABSET:
        if (value > 1 && value != tab_set_) {
          // Stored ahead of the call, so a repeat of the same set asks for nothing. The stops come
          // back through _ENUMTABSCALLBACK, which writes them to this same writer.
          tab_set_ = value;
          host(context, HM_ENUMTABS, reinterpret_cast<void*>(intptr_t(file)), int16_t(value),
               reinterpret_cast<LPARAM>(&_ENUMTABSCALLBACK));
          paragraph_changed_ = true;
        }
        return;
      case PP_LEFTINDENT: return indent(left_, value, "\\li%ld ");
      case PP_RIGHTINDENT: return indent(right_, value, "\\ri%ld ");
      case PP_FIRSTINDENT: return indent(first_, value, "\\fi%ld ");
      case PP_ALIGN:
        // The range check guards the sum below: 2 gives id 4008, \qr, but 4 would give 4010, the
        // piece that closes a group.
        if (value >= 0 && value <= 3 && value != align_) {
          align_ = value;
          piece(IDS_RTF_QL + value);
          paragraph_changed_ = true;
        }
        return;
      case PP_COLUMNS:
        if (value != columns_) {
          columns_ = value;
          // A change of columns starts a new section, with \sbknone so that no page break comes
          // with it. \sectd resets the section to one column, which is why a value below 2 needs
          // no \cols.
          piece(IDS_RTF_SECT);
          piece(IDS_RTF_SECTD);
          piece(IDS_RTF_SBKNONE);
          columns_written_ = false;
          if (value >= 2) {
            format("\\cols%ld ", value);
            columns_written_ = true;
          }
        }
        return;
      case PP_COLUMNGAP:
        // A gap is written once, directly after a \cols; without columns it has no meaning and is
        // dropped.
        if (columns_written_) {
          format("\\colsx%ld ", value);
          columns_written_ = false;
        }
        return;
      case PP_BORDERSTYLE:
        // Only remembered: the line word goes out with the next change of sides, so the host has
        // to send the style before the sides.
        border_style_ = value;
        return;
      case PP_BORDERSIDES:
        if (value != sides_) {
          sides_ = value;
          const int side = value == 1 ? IDS_RTF_BOX : value == 2 ? IDS_RTF_BRDRT
                           : value == 3 ? IDS_RTF_BRDRB : value == 5 ? IDS_RTF_BRDRL
                           : value == 6 ? IDS_RTF_BRDRR : 0;
          if (side) {
            piece(side);
            piece(IDS_RTF_BRSP);
            const int s = border_style_;
            // Maps the style number to a line word: 5 gives the thick one, 10 the double one, and
            // 0 or 12 none, leaving the side word alone.
            const int line = s == 1 ? IDS_RTF_BRDRHAIR : s == 2 || s == 3 ? IDS_RTF_BRDRS
                             : s >= 9 && s <= 11 ? IDS_RTF_BRDRDB : s >= 4 && s <= 8 ? IDS_RTF_BRDRTH : 0;
            if (line) piece(line);
          }
          paragraph_changed_ = true;
        }
        return;
      case PP_SPACEBEFORE:
      case PP_SPACEAFTER: {
        const bool before = property == PP_SPACEBEFORE;
        // Both amounts use the point size of the paragraph's style, not that of the current
        // characters, so they can be compared: 100 percent at 12 points is 240 twips.
        const long amount = twips(value, style_.point_size);
        const long stored = twips(before ? style_.space_before : style_.space_after, style_.point_size);
        long& last = before ? before_ : after_;
        if (amount != stored && amount != last) {
          last = amount;
          format(before ? "\\sb%ld " : "\\sa%ld ", amount);
          paragraph_changed_ = true;
        }
        return;
      }
      default:
        return;
    }
  }

  void character_attribute(int code, int value) {
    uint8_t& a = current_.attributes;
    const uint8_t before = a;
    // Sets or clears one bit in current_; the output is untouched until text follows or the group
    // closes.
    auto flag = [&](uint8_t bit, bool on) { a = uint8_t(on ? a | bit : a & ~bit); };
    switch (code) {
      case CA_BOLD: flag(SB_BOLD, value != 0); break;
      case CA_ITALIC: flag(SB_ITALIC, value != 0); break;
      case CA_CAPS: flag(SB_CAPS, value != 0); break;
      case CA_UNDERLINE:
        // Single and word underline exclude each other: value 2 clears the first bit and sets the
        // second, and 0 clears both. Raised and lowered work the same way below.
        flag(SB_UNDERLINE, value == 1);
        flag(SB_WORDUNDERLINE, value == 2);
        break;
      case CA_POSITION:
        flag(SB_RAISED, value == 1);
        flag(SB_LOWERED, value == 2);
        break;
      default:
        return;
    }
    if (a == before) return;
    // Back at the style's attributes, closing the group is enough and no "off" words are needed.
    // The brace also undoes a font or size set inside; written_ is put back to the style's format,
    // so write_format() opens a new group if current_ still differs in those.
    if (group_open_ && a == style_.attributes) {
      piece(IDS_RTF_CLOSE);
      group_open_ = false;
      written_ = format_of(style_);
    }
  }

  void text(const char* bytes, int count) {
    // Goes first, so that the group and its format words stand ahead of the characters they
    // govern.
    write_format();
    std::string run;
    for (int i = 0; i < count; ++i) {
      const uint8_t c = uint8_t(bytes[i]);
      std::string escape;
      if (c == '\\' || c == '{' || c == '}') escape = {'\\', char(c)};
      else if (c == '\t') escape = "\\tab ";
      else if (c < 32 || c >= 128) {
        // The byte is passed on unchanged as two hex digits, for example 0xE4 as \'e4; control
        // characters other than the tab take the same form.
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\'%02x", c);
        escape = hex;
      } else escape = std::string(1, char(c));
      // A line is filled to 101 characters, and never broken inside an escape.
      if (line_ + escape.size() > kLineLimit + 1) new_line();
      raw(escape);
      // With 97 characters on the line a four-character escape brings it to 101 and stays; with 98
      // it would reach 102 and starts the next line.
      line_ += escape.size();
    }
    if (line_ > kLineLimit) new_line();
  }

  void end_document() {
    // Up to two braces: the character group if one is open, then the document's own, opened by the
    // header string.
    if (group_open_) piece(IDS_RTF_CLOSE);
    piece(IDS_RTF_CLOSE);
    new_line();
  }

 private:
  static std::string load(HINSTANCE instance, int id) {
    // Starts empty, so an id that loads nothing becomes an empty piece; a string is cut at 63
    // characters.
    char text[64] = "";
    LoadString(instance, UINT(id), text, sizeof text);
    return text;
  }

  void raw(std::string_view text) {
    out_.append(text);
    if (out_.size() >= kOutputBuffer) flush();
  }

  // Percent of the point size to twips, kept to what the 16-bit words hold.
  static long twips(long percent, long points) {
    // Computed in 64 bits, so the product cannot overflow before the clamp: 150 percent of 12
    // points is 360 twips, and anything above 32767 becomes 32767.
    const long long v = (long long)percent * points * 20 / 100;
    return v < 0 ? 0 : v > 32767 ? 32767 : long(v);
  }

  // A name with the bytes that would end it or open a group written as escapes.
  static std::string escaped_name(const char* name, size_t size) {
    std::string out;
    // Stops at the field's size as well as at a NUL, so a name that fills its field is not read
    // past the end.
    for (size_t i = 0; i < size && name[i]; ++i) {
      const uint8_t c = uint8_t(name[i]);
      // A semicolon is escaped too, because it ends an entry of the font table or stylesheet.
      if (c == '\\' || c == '{' || c == '}' || c == ';' || c < 32 || c >= 128) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\'%02x", c);
        out += hex;
      } else {
        out += char(c);
      }
    }
    return out;
  }

  void select_style(int number) {
    // Changes state only; the callers decide whether write_style_choice() has to tell the reader.
    style_number_ = number;
    auto it = styles_.find(number);
    if (it != styles_.end()) style_ = it->second;
    else kvconv::default_style(style_);  // a style the host never enumerated
    current_ = format_of(style_);
    // Equal to current_, so the first text in the plain style needs no group.
    written_ = current_;
  }

  void write_style_choice() {
    format("\\s%ld ", style_number_);
    format("\\f%ld ", style_.font);
  }

  // After "\pard" a reader takes the paragraph's properties from its defaults or from the
  // style: where both are 0 the value is known, anything else is written again.
  void forget_paragraph() {
    // A style with left indent 0 lets a 0 from the host go unwritten, while one with 720 yields
    // kForgotten, so even another 720 is written.
    auto known = [](int style_value) { return style_value == 0 ? 0 : kForgotten; };
    left_ = known(style_.left_indent);
    right_ = known(style_.right_indent);
    first_ = known(style_.first_indent);
    align_ = known(style_.alignment);
    sides_ = known(style_.border_sides);
    tab_set_ = kForgotten;
    before_ = after_ = kForgotten;
  }

  void indent(int& last, int value, const char* pattern) {
    if (value == last) return;
    last = value;
    format(pattern, value);
    paragraph_changed_ = true;
  }

  // Before text: the character format where it differs from what is in effect.
  void write_format() {
    if (current_ == written_) return;
    const Format from = written_;
    // One group holds several differences. It stays open across later changes, which is why the
    // words below include "off" forms such as \b0.
    auto open = [&] {
      if (!group_open_) {
        piece(IDS_RTF_OPEN);
        group_open_ = true;
      }
    };
    if (current_.font != from.font) {
      open();
      format("\\f%ld ", current_.font);
    }
    // Size 0 means none is known, which a style record can carry, and \fs0 is not written for it.
    if (current_.size != 0 && current_.size != from.size) {
      open();
      format("\\fs%ld ", 2L * current_.size);
    }
    const uint8_t a = current_.attributes, was = from.attributes;
    if (a != was) {
      open();
      auto toggle = [&](uint8_t bit, const char* on, const char* off) {
        if ((a & bit) && !(was & bit)) piece(on);
        if (!(a & bit) && (was & bit)) piece(off);
      };
      toggle(SB_BOLD, "\\b ", "\\b0 ");
      toggle(SB_ITALIC, "\\i ", "\\i0 ");
      const int underline = a & SB_UNDERLINE ? 1 : a & SB_WORDUNDERLINE ? 2 : 0;
      const int had = was & SB_UNDERLINE ? 1 : was & SB_WORDUNDERLINE ? 2 : 0;
      if (underline != had) piece(underline == 1 ? "\\ul " : underline == 2 ? "\\ulw " : "\\ul0 ");
      toggle(SB_CAPS, "\\caps ", "\\caps0 ");
      const int position = a & SB_RAISED ? 1 : a & SB_LOWERED ? 2 : 0;
      const int was_position = was & SB_RAISED ? 1 : was & SB_LOWERED ? 2 : 0;
      if (position != was_position) piece(position == 1 ? "\\up6 " : position == 2 ? "\\dn6 " : "\\up0 ");
    }
    written_ = current_;
  }

  HFILE file_;
  bool failed_ = false;
  std::string out_;
  // Characters since the last line break.
  size_t line_ = 0;
  std::array<std::string, kLastString - kFirstString + 1> strings_;
  std::array<std::string, kFamilies> families_;

  std::unordered_map<int, StyleRecord> styles_;
  int style_number_ = 0;
  StyleRecord style_;
  Format current_, written_;  // the format asked for, and the one in effect in the output
  // group_open_ covers the one character group inside the body; paragraph_changed_ says that the
  // next paragraph needs a \pard.
  bool group_open_ = false, paragraph_changed_ = false;

  // The values last written for the paragraph, or kForgotten where the next one has to be written
  // whatever it is.
  int left_, right_, first_, align_, sides_, tab_set_;
  long before_, after_;
  int columns_ = 1;
  bool columns_written_ = false;
  int border_style_ = 0;
};

// The run under way: the callbacks the host calls belong to it.
struct Run {
  // Points to a local of export_rtf(), so it is set only while that runs; null means no run is
  // under way.
  Writer* writer = nullptr;
  WORD context = 0;
  ConverterHostProc host = nullptr;
};
Run g_run;

int16_t answer() { return g_run.writer && !g_run.writer->failed() ? 1 : 0; }

}  // namespace
}  // namespace kvrtf

using kvrtf::answer;
using kvrtf::g_run;
using kvrtf::Writer;

extern "C" {

int16_t _ENUMFACESCALLBACK(HFILE, int16_t font_number, const FaceRecord* face) {
  if (!answer()) return 0;
  // A null record is passed over without ending the enumeration.
  if (face) g_run.writer->face(font_number, *face);
  return answer();
}

int16_t _ENUMSTYLESCALLBACK(HFILE, int16_t style_number, const StyleRecord* style) {
  if (!answer()) return 0;
  if (style) g_run.writer->style(style_number, *style);
  return answer();
}

int16_t _ENUMTABSCALLBACK(HFILE, int16_t, int16_t count, const TabStop* stops) {
  if (g_run.writer && !g_run.writer->failed() && stops && count > 0) g_run.writer->tabs(count, stops);
  return 1;
}

int16_t _ENUMBODYTEXTCALLBACK(HFILE file, int16_t paragraph_end, int16_t item_type, int16_t code, const void* data) {
  if (!answer()) return 0;
  Writer& w = *g_run.writer;
  // Outside text, data is a number and not a pointer. Its low 16 bits are read as signed, so
  // 0xFD30 becomes -720, as a hanging indent needs.
  const int low_word = int16_t(uint16_t(reinterpret_cast<uintptr_t>(data)));
  if (paragraph_end) {
    // At a paragraph's end the code is the next paragraph's style, and the low byte of data holds
    // the break flags.
    w.paragraph_end(code, int(reinterpret_cast<uintptr_t>(data) & 0xFF));
    return answer();
  }
  switch (uint8_t(item_type)) {
    case BODY_FORMAT: w.character_format(code, low_word); break;
    case BODY_PARAPROP: w.paragraph_property(code, low_word, file, g_run.host, g_run.context); break;
    case BODY_CHARATTR: w.character_attribute(code, low_word); break;
    case BODY_TEXT:
      if (data && code > 0) w.text(static_cast<const char*>(data), code);
      break;
    default: break;
  }
  return answer();
}

}  // extern "C"

namespace kvrtf {

int16_t export_rtf(HINSTANCE instance, WORD context, HFILE file, ConverterHostProc host) {
  // The callbacks find their writer through g_run, so a second export started during a run is
  // refused, not mixed into the first.
  if (!host || g_run.writer) return CV_WRITE_FAILED;
  Writer writer(instance, file);
  g_run = Run{&writer, context, host};
  void* handle = reinterpret_cast<void*>(intptr_t(file));
  auto step = [&](WORD message, int16_t word, FARPROC callback) {
    if (writer.failed()) return;
    // The thunk is freed once the host returns, so it is good only for the length of this message.
    FARPROC instance_proc = MakeProcInstance(callback, instance);
    host(context, message, handle, word, reinterpret_cast<LPARAM>(instance_proc));
    FreeProcInstance(instance_proc);
  };
  writer.piece(IDS_RTF_HEADER);
  step(HM_ENUMFACES, -1, reinterpret_cast<FARPROC>(&_ENUMFACESCALLBACK));
  // Closes the font table that the header string opened.
  writer.piece(IDS_RTF_CLOSE);
  writer.piece(IDS_RTF_STYLESHEET);
  step(HM_ENUMSTYLES, -1, reinterpret_cast<FARPROC>(&_ENUMSTYLESCALLBACK));
  writer.piece(IDS_RTF_CLOSE);
  writer.piece(IDS_RTF_SECTD);
  writer.piece(IDS_RTF_PARD_PLAIN);
  // Must follow the style enumeration: start_body() looks the first style up among the records
  // collected there.
  if (!writer.failed()) writer.start_body(host(context, HM_FIRSTSTYLE, handle, 0, 0));
  step(HM_ENUMBODY, 0, reinterpret_cast<FARPROC>(&_ENUMBODYTEXTCALLBACK));
  writer.end_document();
  // Sends what is still buffered; for a short document this is the first write, so a failure may
  // show only here.
  const bool written = writer.flush();
  // Has to be cleared before the local writer goes, or the pointer would dangle and later exports
  // would be refused.
  g_run = Run{};
  return written ? CV_DONE : CV_WRITE_FAILED;
}

}  // namespace kvrtf
