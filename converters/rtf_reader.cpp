// The RTF reader: one pass over the bytes with a stack of groups. Control words are
// looked up in the library's token table and carried out by class; the font table and
// the style sheet become host fonts and styles, and the body becomes paragraphs, formats
// and text runs.
//
// Everything a file can make grow is bounded: control-word names (13 letters), parameters
// (9 digits), group nesting, fonts, styles, tab stops and tab sets. A file beyond a bound
// is read on, with the excess skipped or dropped.
#include "rtf_reader.h"

#include "rtf_control_words.h"
#include "rtf_token_table.h"
#include "style_defaults.h"

#include <kvutil.h>
#include <w16/windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kvrtf {
namespace {

using kvconv::clamp16;

// Turns the bytes of a document into calls on the host's callback. import_rtf loads the token
// table and feeds blocks to a Reader, which keeps its lexing state in members, so an escape, a
// word or binary data may straddle two blocks. Waiting text is flushed before a brace or a
// recognized control word takes effect, which keeps the host's messages in document order. Many
// words act at once in the body but only fill defining_ inside the style sheet, where a semicolon
// completes the entry. The first result set stops the run; without one, finish() reports CV_DONE.
constexpr size_t kReadBlock = 1048;
constexpr size_t kTextBuffer = 1000;
constexpr size_t kTextSendAt = 900;      // a buffer holding more is sent
constexpr size_t kMaxDigits = 9;         // a longer parameter keeps its first nine digits
constexpr size_t kMaxDepth = 1000;       // deeper groups are skipped whole
constexpr size_t kMaxFonts = 1000;
constexpr size_t kMaxStyles = 1000;
constexpr size_t kMaxTabSets = 1000;
constexpr size_t kMaxTabStops = 32767;   // the count goes to the host in a 16-bit word
constexpr size_t kMaxName = 27;          // face and style names
constexpr uint8_t kOptionalHyphen = 25;
constexpr int kPageHeight = 15840, kPageWidth = 12240, kColumnGap = 720;

// The character format a group carries: the host's font id, the point size and the
// attribute byte (SB_ bits).
struct CharFormat {
  uint8_t font = 0;
  uint8_t size = kvconv::kDefaultPointSize;
  uint8_t attributes = 0;
  bool operator==(const CharFormat&) const = default;
};

// What a brace saves and restores. Only the character format is here: paragraph settings live in
// current_, outside the stack, so closing a group does not bring back an earlier indent or
// alignment.
struct Group {
  CharFormat format;
  bool delivered = false;  // the group sent text or ended a paragraph
};

// What the reader remembers of a defined style: the id the host returned, used to apply it, and
// the place of its fields in records_, used to bring current_ into line with it.
struct StyleEntry {
  int16_t host_id;
  size_t record;  // index in the style array, or SIZE_MAX when it was not kept
};

// What the next byte means. Letters and Digits have no closing mark: they end at the first byte
// that does not fit, and that byte must still be handled by end_word().
enum class Lex { Text, Backslash, Letters, Digits, Hex, Binary };

// Holds the state of one run. result_ is never cleared once set, so a further file needs a new
// Reader. The token table is held by reference and must outlive it.
class Reader {
 public:
  Reader(const TokenTable& tokens, WORD context, void* host_data, ConverterHostProc host)
      : tokens_(tokens), context_(context), host_data_(host_data), host_(host) {
    // A base group stands below the document's own, so top() is valid from the start and a count
    // of 1 after a pop means that the outermost group has closed.
    groups_.push_back(Group{});
    text_.reserve(kTextBuffer);
    kvconv::default_style(current_);
    kvconv::default_style(defining_);
  }

  // Feeds a block of the file; false once the run has a result.
  bool feed(const uint8_t* bytes, size_t n) {
    // The result is tested before each byte, so whatever follows the closing brace of the document
    // in the same block is left unread.
    for (size_t i = 0; i < n && !result_; ++i) byte(bytes[i]);
    return !result_;
  }

  // The file ended: what was read of the last text still reaches the host.
  int16_t finish() {
    // Flushing can itself set a result: text waiting when no \rtf was seen turns the outcome into
    // CV_NOT_RTF, which is why result_ is read afterwards.
    if (!result_ && skip_ == 0) flush_text();
    return result_ ? *result_ : CV_DONE;
  }

 private:
  int16_t send(WORD message, int16_t word, LPARAM value) {
    return host_(context_, message, host_data_, word, value);
  }
  // Keeps the first result; a later call cannot replace it.
  void end(int16_t result) {
    if (!result_) result_ = result;
  }
  bool skipping() const { return skip_ > 0; }
  bool in_font_table() const { return font_depth_ >= 0; }
  bool in_style_sheet() const { return sheet_depth_ != 0 && groups_.size() >= sheet_depth_; }
  Group& top() { return groups_.back(); }

  // ---- bytes ----

  void byte(uint8_t b) {
    switch (lex_) {
      case Lex::Binary:
        // end_word() enters this state only with a count above zero, so the decrement cannot wrap.
        // The bytes are counted and dropped, braces and backslashes included.
        if (--binary_left_ == 0) lex_ = Lex::Text;
        return;
      case Lex::Backslash:
        return symbol(b);
      case Lex::Letters:
        if (is_letter(b)) {
          // One letter beyond the longest name is kept so that end_word() can tell an overlong
          // word from a known one. Stopping at the limit itself would let a long word pass for the
          // table entry it begins with.
          if (name_.size() < kLongestName + 1) name_.push_back(char(b));
          return;
        }
        if (is_digit(b) || b == '-') {
          lex_ = Lex::Digits;
          digits_.assign(1, char(b));
          return;
        }
        return end_word(b);
      case Lex::Digits:
        if (is_digit(b)) {
          // Nine digits give at most 999999999, which fits the int32_t parameter. Further digits
          // are consumed here, so they do not turn up as text.
          if (digit_count() < kMaxDigits) digits_.push_back(char(b));
          return;
        }
        return end_word(b);
      case Lex::Hex: {
        const int v = hex_value(b);
        if (v < 0) {  // not an escape after all: dropped, and the byte read as itself
          lex_ = Lex::Text;
          return plain(b);
        }
        // Builds the byte from two digits, high one first: \'e9 gives 0x0e and then 0xe9. The
        // result goes straight to text_byte(), so an escaped brace or semicolon is text and opens,
        // closes or defines nothing.
        hex_ = uint8_t(hex_ << 4 | v);
        if (++hex_count_ == 2) {
          lex_ = Lex::Text;
          text_byte(hex_);
        }
        return;
      }
      case Lex::Text:
        return plain(b);
    }
  }

  static bool is_letter(uint8_t b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }
  static bool is_digit(uint8_t b) { return b >= '0' && b <= '9'; }
  static int hex_value(uint8_t b) {
    if (is_digit(b)) return b - '0';
    if ((b | 0x20) >= 'a' && (b | 0x20) <= 'f') return (b | 0x20) - 'a' + 10;
    return -1;
  }
  // The digits without a leading minus. Call it only when digits_ is not empty, as it reads the
  // first character.
  size_t digit_count() const { return digits_.size() - (digits_[0] == '-' ? 1 : 0); }

  // Handles a byte outside any escape or word. Line ends are dropped as mere layout of the file,
  // and a semicolon is a terminator in the font table and the style sheet but ordinary text in the
  // body.
  void plain(uint8_t b) {
    if (!seen_visible_) {
      // Blanks and control bytes may come first; the first other byte opens the document.
      if (b <= ' ') return;
      if (b != '{') return end(CV_NOT_RTF);
      seen_visible_ = true;
    }
    switch (b) {
      case '\\':
        lex_ = Lex::Backslash;
        return;
      case '{':
        return open_group();
      case '}':
        return close_group();
      case '\r':
      case '\n':
        return;
      case ';':
        if (skipping()) return;
        if (in_font_table()) return define_font();
        if (in_style_sheet()) return define_style();
        return text_byte(b);
      default:
        if (b >= ' ') text_byte(b);
    }
  }

  // Takes the byte after a backslash. A letter starts a control word; anything else is complete
  // with this one byte, so the state returns to Text first and only the word and hex cases change
  // it again.
  void symbol(uint8_t b) {
    lex_ = Lex::Text;
    if (is_letter(b)) {
      lex_ = Lex::Letters;
      name_.assign(1, char(b));
      digits_.clear();
      return;
    }
    switch (b) {
      case '\\':
      case '{':
      case '}':
        return text_byte(b);
      case '\'':
        lex_ = Lex::Hex;
        hex_ = 0;
        hex_count_ = 0;
        return;
      case '-':
        return text_byte(kOptionalHyphen);
      case '~':
        return text_byte(' ');
      case '*':
        // Skips the rest of the group that holds \*, whatever destination follows. If a skip is
        // already running its count must stay, or the skip would end at the wrong brace.
        if (!skipping()) start_skip();
        return;
      default:
        return;  // an unknown control symbol is dropped whole
    }
  }

  // A control word ended at byte b: carried out, then b is handled.
  void end_word(uint8_t b) {
    lex_ = Lex::Text;
    const TokenEntry entry = name_.size() <= kLongestName ? tokens_.find(name_) : TokenEntry{};
    // A lone minus, as in \b-, has no digits and counts as no parameter. The flag is kept apart
    // from the parameter because a default from the table also fills that one, and character()
    // must tell \b from \b0.
    const bool given = !digits_.empty() && digit_count() > 0;
    std::optional<int32_t> parameter;
    if (given) parameter = _LATOL(digits_.c_str());
    else if (entry.has_default) parameter = entry.default_value;
    // Binary data is counted even inside a skipped group. Its bytes may hold braces, which would
    // otherwise upset the nesting count and end the skip too early or too late.
    if (entry.token == token("bin")) {
      binary_left_ = parameter && *parameter > 0 ? uint32_t(*parameter) : 0;
    } else if (entry.token && !skipping()) {
      // Text read so far belongs to the state before this word, so it goes out first: in "one\b
      // two" the host gets "one" before bold is turned on.
      flush_text();
      if (result_) return;
      carry_out(entry.token, parameter, given);
      if (result_) return;
    }
    if (binary_left_ > 0) {
      lex_ = Lex::Binary;
      // A blank after \bin is the delimiter and not counted. Any other byte is already the first
      // byte of the data and goes through byte() to be counted.
      if (b != ' ') byte(b);
      return;
    }
    if (b == ' ') {
      // One blank after a control word is its delimiter and is swallowed, except after the words
      // named in blank_stays_text(), where it is read on as text.
      if (blank_stays_text(entry.token)) plain(b);
      return;
    }
    // The byte that ended the word has its own meaning: in \b\i it is the backslash that starts
    // the next word.
    plain(b);
  }

  static bool blank_stays_text(uint16_t t) {
    return token_class(t) == 10 || t == token("fnil") || t == token("ftech") ||
           t == token("fdecor") || t == token("froman") || t == token("fswiss") ||
           t == token("fmodern") || t == token("fscript");
  }

  // ---- groups ----

  void start_skip() { skip_ = 1; }

  void open_group() {
    if (skipping()) {
      ++skip_;
      return;
    }
    // Must come before the push: the waiting text was read in the outer group, and flush_text()
    // marks the group on top as having delivered.
    flush_text();
    if (result_) return;
    if (groups_.size() >= kMaxDepth) {
      skip_ = 1;
      // This brace is not pushed, so its closing brace must not pop. Without the flag the close
      // would remove the parent group instead.
      skip_unpushed_ = true;
      return;
    }
    if (in_font_table()) ++font_depth_;
    // The new group inherits the character format of its parent but starts with nothing delivered,
    // so close_group() judges it by its own output.
    Group g = top();
    g.delivered = false;
    groups_.push_back(g);
  }

  void close_group() {
    if (skipping()) {
      if (--skip_ > 0) return;
      if (skip_unpushed_) {
        skip_unpushed_ = false;
        return;
      }
      pop();  // a skipped group ends as any group ends, with nothing carried out or sent
      if (groups_.size() == 1) end(CV_GROUP_CLOSED);
      return;
    }
    flush_text();
    if (result_) return;
    // Completes a font whose entry ends with the brace instead of a semicolon. After a semicolon
    // face_ is empty, so the same font is not defined twice.
    if (in_font_table() && !face_.empty()) define_font();
    const Group popped = top();
    pop();
    if (groups_.size() == 1) return end(CV_GROUP_CLOSED);
    // After the pop, top() is the parent, whose format the host must have again. For {\b x} the
    // bold bit differs, so the whole format is sent; an empty {} that changed nothing sends
    // nothing.
    if (popped.delivered || popped.format != top().format) send_format();
  }

  // Leaves one group and any table that ended with it. The font depth falls in step with the rise
  // in open_group(), and closing the group of \fonttbl itself takes it from 0 to -1, which means
  // outside.
  void pop() {
    if (in_font_table()) --font_depth_;
    if (groups_.size() > 1) groups_.pop_back();
    if (sheet_depth_ != 0 && groups_.size() < sheet_depth_) sheet_depth_ = 0;
  }

  // ---- text ----

  void text_byte(uint8_t b) {
    if (skipping()) return;
    if (in_font_table()) {
      if (face_.size() < kMaxName) face_.push_back(char(b));
      return;
    }
    if (in_style_sheet()) {
      if (style_name_.size() < kMaxName) style_name_.push_back(char(b));
      return;
    }
    text_.push_back(char(b));
    if (text_.size() > kTextSendAt) flush_text();
  }

  // Sends the waiting text as one run. Body text before any \rtf ends the run, so a file such as
  // {hello} is refused when its brace closes. At most 901 characters wait here, so the length fits
  // the 16-bit word.
  void flush_text() {
    if (text_.empty()) return;
    if (!started_) return end(CV_NOT_RTF);
    send(HM_TEXT, int16_t(text_.size()), reinterpret_cast<LPARAM>(text_.data()));
    text_.clear();
    top().delivered = true;
  }

  // Tells the host the full character format of the top group, attributes that are off included,
  // so nothing from an inner group or an applied style lingers.
  void send_format() {
    const CharFormat& f = top().format;
    send(HM_CHARFORMAT, CF_FONT, f.font);
    send(HM_CHARFORMAT, CF_SIZE, f.size);
    send(HM_CHARATTR, CA_BOLD, (f.attributes & SB_BOLD) != 0);
    send(HM_CHARATTR, CA_ITALIC, (f.attributes & SB_ITALIC) != 0);
    send(HM_CHARATTR, CA_CAPS, (f.attributes & SB_CAPS) != 0);
    send(HM_CHARATTR, CA_POSITION, position_value(f.attributes));
    send(HM_CHARATTR, CA_UNDERLINE, underline_value(f.attributes));
  }
  // Raised and lowered exclude each other, and character() clears one when it sets the other; if
  // both bits are set, raised wins.
  static int position_value(uint8_t a) { return a & SB_RAISED ? 1 : a & SB_LOWERED ? 2 : 0; }
  static int underline_value(uint8_t a) {
    return a & SB_UNDERLINE ? 1 : a & SB_WORDUNDERLINE ? 2 : 0;
  }

  // ---- fonts, styles, tabs ----

  uint8_t font_id(int32_t number) const {
    auto it = fonts_.find(number);
    if (it != fonts_.end()) return it->second;
    auto d = fonts_.find(default_font_);
    return d != fonts_.end() ? d->second : 0;
  }
  uint8_t default_font_id() const { return font_id(default_font_); }

  void define_font() {
    // When the table is full, a number already in it can still be redefined, since that adds no
    // entry.
    if (fonts_.size() < kMaxFonts || fonts_.count(font_number_)) {
      const int16_t id = send(HM_DEFINEFONT, family_, reinterpret_cast<LPARAM>(face_.c_str()));
      fonts_[font_number_] = uint8_t(id);
    }
    face_.clear();
  }

  // Returns the host's id for the waiting tab stops and clears them for the next set. Equal sets
  // share one id: two paragraphs with a stop at 1440 cause one HM_DEFINETABS. Once the cache is
  // full, new sets are still sent but not remembered.
  int16_t define_tabs() {
    auto known = tab_sets_.find(pending_tabs_);
    int16_t id;
    if (known != tab_sets_.end()) {
      id = known->second;
    } else {
      id = send(HM_DEFINETABS, int16_t(pending_tabs_.size()),
                reinterpret_cast<LPARAM>(pending_tabs_.data()));
      if (tab_sets_.size() < kMaxTabSets) tab_sets_.emplace(pending_tabs_, id);
    }
    pending_tabs_.clear();
    tab_type_ = 0;
    return id;
  }

  // Readies defining_ for the style with this number. Its point size comes from style 0 when that
  // is already defined, so a style without its own \fs follows it.
  void start_style_definition(int32_t number) {
    kvconv::default_style(defining_);
    defining_.font = default_font_id();
    if (auto s0 = styles_.find(0); s0 != styles_.end() && s0->second.record != SIZE_MAX)
      defining_.point_size = records_[s0->second.record].point_size;
    defining_number_ = number;
    style_name_.clear();
  }

  void define_style() {
    // Tab stops are collected apart from the record, so they must become a set, with its id in the
    // record, before the record is sent.
    if (!pending_tabs_.empty()) defining_.tab_set = define_tabs();
    // The field is cleared first, so a short name is not followed by the remains of a longer one.
    std::memset(defining_.name, 0, sizeof defining_.name);
    std::memcpy(defining_.name, style_name_.data(), std::min(style_name_.size(), kMaxName));
    if (styles_.size() < kMaxStyles || styles_.count(defining_number_)) {
      const int16_t id = send(HM_DEFINESTYLE, 0, reinterpret_cast<LPARAM>(&defining_));
      records_.push_back(defining_);
      styles_[defining_number_] = StyleEntry{id, records_.size() - 1};
    }
    // The next style starts from the defaults, the default font and the first style's size.
    const uint8_t first_size = records_.empty() ? kvconv::kDefaultPointSize : records_[0].point_size;
    kvconv::default_style(defining_);
    defining_.font = default_font_id();
    defining_.point_size = first_size;
    // An entry that carries no \s is defined as style 0.
    defining_number_ = 0;
    style_name_.clear();
  }

  const StyleEntry* style(int32_t number) const {
    auto it = styles_.find(number);
    return it == styles_.end() ? nullptr : &it->second;
  }

  // The paragraph fields of a record (everything but the character format).
  static void take_paragraph_fields(StyleRecord& to, const StyleRecord& from) {
    const CharFormat keep{to.font, to.point_size, to.attributes};
    to = from;
    to.font = keep.font;
    to.point_size = keep.size;
    to.attributes = keep.attributes;
  }

  // Sends the whole page record, so a word that changes one measure, such as \paperw, repeats the
  // other two as they stand.
  void page_size() {
    send(HM_PAGESIZE, 0, reinterpret_cast<LPARAM>(&page_));
  }

  // ---- control words ----

  void carry_out(uint16_t t, std::optional<int32_t> parameter, bool given) {
    const int32_t n = parameter.value_or(0);
    const bool sheet = in_style_sheet();
    switch (token_class(t)) {
      case 4: case 6: case 7: case 8: case 9: case 10: case 12: case 13: case 14:
        if (t == token("colortbl") || t == token("pict") || t == token("footnote") ||
            t == token("annotation") || t == token("atnid") || t == token("footer") ||
            t == token("header") || t == token("info") || t == token("xe") || t == token("tc") ||
            t == token("bkmkend") || t == token("bkmkstart"))
          start_skip();
        return;
      case 5:
        return border_style(t == token("brdrs") ? 2 : t == token("brdrdb") ? 9
                            : t == token("brdrsh") || t == token("brdrth") ? 4 : 1, sheet);
      case 19:
        return character(t, parameter, given, sheet);
      default:
        break;
    }
    switch (t) {
      case token("rtf"):
        // From here on body text is accepted. Styles and waiting tabs are dropped and the page
        // starts from its default measures, which the host is told at once.
        started_ = true;
        page_ = PageSizeRecord{int16_t(kPageHeight), int16_t(kPageWidth), 0};
        columns_ = 1;
        column_gap_ = kColumnGap;
        styles_.clear();
        records_.clear();
        pending_tabs_.clear();
        return page_size();
      case token("fonttbl"):
        // Depth 0 is the group that holds \fonttbl; groups opened inside raise it.
        font_depth_ = 0;
        return;
      case token("deff"):
        // Only the number is noted. It is looked up when used, so \deff may come before the font
        // table.
        default_font_ = n;
        return;
      case token("fnil"): case token("ftech"): family_ = FAMILY_DONTCARE; return;
      case token("froman"): family_ = FAMILY_ROMAN; return;
      case token("fswiss"): family_ = FAMILY_SWISS; return;
      case token("fmodern"): family_ = FAMILY_MODERN; return;
      case token("fscript"): family_ = FAMILY_SCRIPT; return;
      case token("fdecor"): family_ = FAMILY_DECORATIVE; return;
      case token("stylesheet"):
        // The sheet lasts until the stack is smaller than this count, that is, until the group
        // holding \stylesheet closes; pop() then clears it.
        sheet_depth_ = groups_.size();
        styles_.clear();
        records_.clear();
        start_style_definition(0);
        return;
      case token("paperh"):
        page_.height = clamp16(n);
        return page_size();
      case token("paperw"):
        page_.width = clamp16(n);
        return page_size();
      case token("landscape"):
        page_.landscape = 1;
        return page_size();
      case token("cols"):
        columns_ = clamp16(n);
        send(HM_PARAPROP, PP_COLUMNS, columns_);
        return;
      case token("colsx"):
        column_gap_ = clamp16(n);
        send(HM_PARAPROP, PP_COLUMNGAP, column_gap_);
        return;
      case token("sectd"):
      case token("sect"):
        columns_ = 1;
        column_gap_ = kColumnGap;
        return;
      case token("s"):
        return select_style(n, sheet);
      case token("li"):
        if (sheet) {
          defining_.left_indent = clamp16(n);
          return;
        }
        current_.left_indent = clamp16(n);
        send(HM_PARAPROP, PP_LEFTINDENT, current_.left_indent);
        send(HM_PARAPROP, PP_FIRSTINDENT, current_.first_indent);
        return;
      case token("fi"):
        if (sheet) {
          // In the sheet the indent is added to the left indent read so far, so the order matters:
          // \li720\fi-360 stores 360. The sum is taken in 64 bits, as n may be near a thousand
          // million, and then clamped.
          defining_.first_indent = clamp16(int64_t(n) + defining_.left_indent);
          return;
        }
        current_.first_indent = clamp16(n);
        send(HM_PARAPROP, PP_FIRSTINDENT, current_.first_indent);
        return;
      case token("ri"):
        if (sheet) {
          defining_.right_indent = clamp16(n);
          return;
        }
        current_.right_indent = clamp16(n);
        send(HM_PARAPROP, PP_RIGHTINDENT, current_.right_indent);
        return;
      case token("ql"): return alignment(0, sheet);
      case token("qc"): return alignment(1, sheet);
      case token("qr"): return alignment(2, sheet);
      case token("qj"): return alignment(3, sheet);
      case token("sb"):
      case token("sa"): {
        const int size = sheet ? defining_.point_size : top().format.size;
        // Converts twips to a percentage of the point size, with 20 twips to a point: \sb120 at 12
        // points gives 120 * 100 / 240 = 50. Size 0 would divide by zero, and the wide product
        // keeps large values from overflowing before the clamp.
        const int16_t percent = size == 0 ? 0 : clamp16(int64_t(n) * 100 / (size * 20));
        send(HM_PARAPROP, t == token("sb") ? PP_SPACEBEFORE : PP_SPACEAFTER, percent);
        return;
      }
      case token("tx"):
        if (pending_tabs_.size() < kMaxTabStops)
          pending_tabs_.push_back(TabStop{clamp16(n), tab_type_});
        // An alignment word holds for the next stop only: \tqr\tx1440\tx2880 gives a stop of type
        // 2 and then one of type 0.
        tab_type_ = 0;
        return;
      case token("tqc"): tab_type_ = 1; return;
      case token("tqr"): tab_type_ = 2; return;
      case token("tqdec"): tab_type_ = 3; return;
      case token("box"):
        send(HM_PARAPROP, PP_BORDERSIDES, 1);
        return;
      case token("brdrt"): return border_sides(2, sheet);
      case token("brdrb"): return border_sides(3, sheet);
      case token("brdrl"): return border_sides(5, sheet);
      case token("brdrr"): return border_sides(6, sheet);
      case token("pard"):
        // Falls back to the paragraph settings of the current style, or to the defaults if that
        // style is not defined. The character format is left alone.
        if (const StyleEntry* s = style(current_style_); s && s->record != SIZE_MAX)
          take_paragraph_fields(current_, records_[s->record]);
        else
          take_paragraph_fields(current_, kvconv::default_style());
        send(HM_RESETPARA, 0, 0);
        return;
      case token("par"):
        // Tab stops wait until here because the set is complete only when the paragraph ends; it
        // must reach the host before the end message for this paragraph.
        if (!pending_tabs_.empty()) send(HM_PARAPROP, PP_TABSET, define_tabs());
        send(HM_PARAEND, 0, PARAEND_PARAGRAPH);
        // Applies the style again after the paragraph's end. The format follows, because the
        // group's own bold or size may differ from the style's.
        if (const StyleEntry* s = style(current_style_)) send(HM_APPLYSTYLE, s->host_id, 0);
        send_format();
        top().delivered = true;
        return;
      case token("page"):
        send(HM_PARAEND, 0, PARAEND_PAGE);
        top().delivered = true;
        return;
      case token("tab"): {
        static const char kTab = '\t';
        // A tab travels as a text run of its own. end_word() has already flushed the text before
        // it, so the order holds.
        send(HM_TEXT, 1, reinterpret_cast<LPARAM>(&kTab));
        top().delivered = true;
        return;
      }
      default:
        return;  // the other words are ignored
    }
  }

  // In the sheet \s names the style being defined; in the body it applies one.
  void select_style(int32_t number, bool sheet) {
    if (sheet) return start_style_definition(number);
    const StyleEntry* s = style(number);
    if (!s) return;  // an unknown style leaves the style as it is
    current_style_ = number;
    send(HM_APPLYSTYLE, s->host_id, 0);
    if (s->record != SIZE_MAX) {
      current_ = records_[s->record];
      // The style's character format goes into the top group, so it ends with that group like any
      // other format change.
      top().format = CharFormat{current_.font, current_.point_size, current_.attributes};
    }
    send_format();
  }

  void alignment(int16_t value, bool sheet) {
    if (sheet) {
      defining_.alignment = value;
      return;
    }
    current_.alignment = value;
    send(HM_PARAPROP, PP_ALIGN, value);
  }

  void border_style(int value, bool sheet) {
    if (sheet) {
      defining_.border_style = uint8_t(value);
      return;
    }
    send(HM_PARAPROP, PP_BORDERSTYLE, value);
  }

  void border_sides(int value, bool sheet) {
    if (sheet) {
      defining_.border_sides = uint8_t(value);
      return;
    }
    send(HM_PARAPROP, PP_BORDERSIDES, value);
  }

  // Carries out the character words. In the body a change goes to the top group's format and to
  // the host, so the two stay in step.
  void character(uint16_t t, std::optional<int32_t> parameter, bool given, bool sheet) {
    const int32_t n = parameter.value_or(0);
    // Off only for a written zero: \b and \b1 turn bold on, \b0 turns it off, and a zero that is
    // just the table's default does not count.
    const bool on = !(given && n == 0);
    if (t == token("f")) {
      // Inside the font table \f starts a new entry rather than choosing a font. The family goes
      // back to neutral, so one named for the last font does not carry over.
      if (in_font_table()) {
        font_number_ = n;
        family_ = FAMILY_DONTCARE;
        face_.clear();
        return;
      }
      const uint8_t id = font_id(n);
      if (sheet) {
        defining_.font = id;
        return;
      }
      top().format.font = id;
      send(HM_CHARFORMAT, CF_FONT, id);
      return;
    }
    if (t == token("fs")) {
      // The parameter is in half points: \fs24 gives 12, and \fs25 gives 12 too, as the division
      // drops the half. The clamp keeps the value within the byte, so \fs600 becomes 255.
      const uint8_t size = uint8_t(std::clamp(n / 2, 0, 255));
      if (sheet) {
        defining_.point_size = size;
        return;
      }
      top().format.size = size;
      send(HM_CHARFORMAT, CF_SIZE, size);
      return;
    }
    if (t == token("plain")) {
      if (sheet) {
        defining_.attributes &= SB_CARRIED;
        return;
      }
      CharFormat& f = top().format;
      // Bits in SB_CARRIED survive \plain; the other attribute bits are cleared.
      f.attributes &= SB_CARRIED;
      f.size = kvconv::kDefaultPointSize;
      f.font = default_font_id();
      send(HM_CHARATTR, CA_BOLD, 0);
      send(HM_CHARATTR, CA_ITALIC, 0);
      send(HM_CHARATTR, CA_CAPS, 0);
      send(HM_CHARATTR, CA_UNDERLINE, 0);
      send(HM_CHARFORMAT, CF_SIZE, f.size);
      send(HM_CHARFORMAT, CF_FONT, f.font);
      send(HM_CHARATTR, CA_POSITION, 0);
      return;
    }
    // The attribute words: which bits they set and clear, and what the host is told.
    uint8_t set = 0, clear = 0;
    int attribute = 0, value = 0;
    if (t == token("b")) set = SB_BOLD, attribute = CA_BOLD, value = 1;
    else if (t == token("i")) set = SB_ITALIC, attribute = CA_ITALIC, value = 1;
    else if (t == token("caps")) set = SB_CAPS, attribute = CA_CAPS, value = 1;
    else if (t == token("ul") || t == token("uld") || t == token("uldb"))
      set = SB_UNDERLINE, clear = SB_WORDUNDERLINE, attribute = CA_UNDERLINE, value = 1;
    else if (t == token("ulw"))
      set = SB_WORDUNDERLINE, clear = SB_UNDERLINE, attribute = CA_UNDERLINE, value = 2;
    else if (t == token("ulnone"))
      clear = SB_UNDERLINE | SB_WORDUNDERLINE, attribute = CA_UNDERLINE;
    else if (t == token("up")) set = SB_RAISED, clear = SB_LOWERED, attribute = CA_POSITION, value = 1;
    else if (t == token("dn")) set = SB_LOWERED, clear = SB_RAISED, attribute = CA_POSITION, value = 2;
    else return;  // v, outl, shad, expnd, scaps, strike, revised
    if (!on) clear |= set, set = 0, value = 0;
    if (sheet) {
      if (!given) defining_.attributes = uint8_t((defining_.attributes & ~clear) | set);
      return;
    }
    CharFormat& f = top().format;
    f.attributes = uint8_t((f.attributes & ~clear) | set);
    send(HM_CHARATTR, int16_t(attribute), value);
  }

  const TokenTable& tokens_;
  WORD context_;
  void* host_data_;
  ConverterHostProc host_;
  std::optional<int16_t> result_;

  // The byte loop.
  Lex lex_ = Lex::Text;
  bool seen_visible_ = false;
  std::string name_, digits_;
  uint8_t hex_ = 0;
  int hex_count_ = 0;
  uint32_t binary_left_ = 0;
  std::string text_;

  // Groups.
  std::vector<Group> groups_;
  // Open braces of the part being skipped, 0 when nothing is skipped.
  int skip_ = 0;
  bool skip_unpushed_ = false;  // the group being skipped was too deep to be pushed
  bool started_ = false;
  int font_depth_ = -1;
  size_t sheet_depth_ = 0;  // the count of groups when the style sheet opened; 0 outside

  // Fonts.
  std::unordered_map<int32_t, uint8_t> fonts_;
  int32_t font_number_ = 0, default_font_ = 0;
  int16_t family_ = FAMILY_DONTCARE;
  std::string face_;

  // Styles.
  std::unordered_map<int32_t, StyleEntry> styles_;
  std::vector<StyleRecord> records_;
  StyleRecord defining_;
  int32_t defining_number_ = 0;
  std::string style_name_;
  // The style last applied in the body. It changes only for a style that is defined, and \pard and
  // \par return to it.
  int32_t current_style_ = 0;
  StyleRecord current_;

  // Tabs, page, columns.
  std::vector<TabStop> pending_tabs_;
  int16_t tab_type_ = 0;
  // Ids of the tab sets already given to the host, keyed by their contents.
  std::map<std::vector<TabStop>, int16_t, bool (*)(const std::vector<TabStop>&, const std::vector<TabStop>&)>
      tab_sets_{&tabs_less};
  PageSizeRecord page_{int16_t(kPageHeight), int16_t(kPageWidth), 0};
  int16_t columns_ = 1, column_gap_ = kColumnGap;

  // Orders sets stop by stop, by position and then type, with a set that begins another coming
  // first. Both fields must count: without the type, a left and a right stop at the same place
  // would share an id.
  static bool tabs_less(const std::vector<TabStop>& a, const std::vector<TabStop>& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](const TabStop& x, const TabStop& y) {
                                          return x.position != y.position ? x.position < y.position
                                                                          : x.type < y.type;
                                        });
  }
};

}  // namespace

// Runs the whole import. The table is loaded before the file is touched, so CV_NO_TOKENS comes
// back with no byte read.
int16_t import_rtf(HINSTANCE instance, WORD context, HFILE file, void* host_data,
                   ConverterHostProc host) {
  TokenTable tokens;
  if (!tokens.load(instance)) return CV_NO_TOKENS;
  Reader reader(tokens, context, host_data, host);
  std::array<uint8_t, kReadBlock> block;
  for (;;) {
    const UINT got = _lread(file, block.data(), UINT(block.size()));
    // The error value and any count beyond the block also stop the loop, so feed() cannot read
    // past the array.
    if (got == 0 || got == UINT(HFILE_ERROR) || got > block.size()) break;
    if (!reader.feed(block.data(), got)) break;
  }
  return reader.finish();
}

}  // namespace kvrtf
