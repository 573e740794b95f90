/*
 * Compiles a resource script into a list of binary resources. The script is split into tokens
 * first; Compiler then walks them once by recursive descent. Its methods share one position, so
 * each takes the tokens of its own construct and leaves the rest to its caller. Finished resources
 * go through add, which refuses a second one of the same type and name. Strings are gathered from
 * all string tables and packed into blocks only at the end. Errors found here are thrown as
 * RcError with a script location, so a bad script gives no partial result.
 */
#include "rc_compiler.h"

#include "rc_constants.h"
#include "rc_lexer.h"
#include "resource_formats.h"
#include "xpm_picture.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

namespace w16rc {
namespace {

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(uint8_t(c)));
  return s;
}

bool same_word(const std::string& a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(uint8_t(x)) == std::toupper(uint8_t(y));
         });
}

// Load and memory options of Windows 3.x scripts; they mean nothing here.
constexpr std::string_view kMemoryOptions[] = {"PRELOAD", "LOADONCALL", "FIXED", "MOVEABLE",
                                               "DISCARDABLE", "PURE", "IMPURE", "SHARED",
                                               "NONSHARED"};

// A style-like value: bits set, and bits that NOT removes from the statement's defaults.
struct Value {
  uint32_t set = 0;
  // number() takes these bits out of the value itself, trailing_style() out of the control's
  // defaults as well.
  uint32_t cleared = 0;
};

struct ControlKind {
  std::string_view keyword;
  bool has_text;
  uint8_t class_byte;
  uint32_t style;  // beside WS_CHILD | WS_VISIBLE
};

constexpr uint32_t kWsChild = 0x40000000, kWsVisible = 0x10000000, kWsTabStop = 0x00010000,
                   kWsGroup = 0x00020000, kWsBorder = 0x00800000, kWsPopup = 0x80000000,
                   kWsSysMenu = 0x00080000, kWsCaption = 0x00C00000;
// A DialogItem with class_byte 0 has no built-in class, so none of these may be 0.
enum : uint8_t { kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kScrollBar = 0x84, kComboBox = 0x85 };

// The low bits are the class's own style. DEFPUSHBUTTON, for example, starts as 0x40000000 |
// 0x10000000 | 0x00010000 | 0x01 = 0x50010001.
constexpr ControlKind kControls[] = {
    {"LTEXT", true, kStatic, 0x00 | kWsGroup},
    {"CTEXT", true, kStatic, 0x01 | kWsGroup},
    {"RTEXT", true, kStatic, 0x02 | kWsGroup},
    {"PUSHBUTTON", true, kButton, 0x00 | kWsTabStop},
    {"DEFPUSHBUTTON", true, kButton, 0x01 | kWsTabStop},
    {"CHECKBOX", true, kButton, 0x02 | kWsTabStop},
    {"AUTOCHECKBOX", true, kButton, 0x03 | kWsTabStop},
    {"RADIOBUTTON", true, kButton, 0x04 | kWsTabStop},
    {"STATE3", true, kButton, 0x05 | kWsTabStop},
    {"AUTO3STATE", true, kButton, 0x06 | kWsTabStop},
    {"GROUPBOX", true, kButton, 0x07},
    {"AUTORADIOBUTTON", true, kButton, 0x09 | kWsTabStop},
    {"EDITTEXT", false, kEdit, 0x00 | kWsBorder | kWsTabStop},
    {"LISTBOX", false, kListBox, 0x01 | kWsBorder},
    {"COMBOBOX", false, kComboBox, 0x01 | kWsTabStop},
    {"SCROLLBAR", false, kScrollBar, 0x00},
};

constexpr std::pair<std::string_view, uint8_t> kClassNames[] = {
    {"BUTTON", kButton}, {"EDIT", kEdit}, {"STATIC", kStatic},
    {"LISTBOX", kListBox}, {"SCROLLBAR", kScrollBar}, {"COMBOBOX", kComboBox},
};

// tokens_ doesn't change after construction, so the Token references that methods hold stay valid
// while pos_ moves on. The list must not be empty and must end with an End token, as run() stops
// only there.
class Compiler {
 public:
  Compiler(std::vector<Token> tokens, std::string base_dir)
      : tokens_(std::move(tokens)), base_dir_(std::move(base_dir)) {}

  // String blocks come last because one block may draw on several STRINGTABLE statements. The
  // result is moved out, so run() is called once.
  std::vector<CompiledResource> run() {
    while (peek().kind != TokenKind::End) statement();
    for (const auto& [block, bytes] : string_blocks(strings_))
      add(kRtString, "", NameOrId{"", block, true}, bytes, string_at_);
    return std::move(out_);
  }

 private:
  // Tokens.
  const Token& peek(size_t ahead = 0) const { return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)]; }
  // Stays on the last token instead of passing it, so reading on at the end of the script gives
  // End again.
  const Token& next() {
    const Token& t = peek();
    if (pos_ < tokens_.size() - 1) ++pos_;
    return t;
  }
  // Reports the current token; fail_at is for one that may have been consumed already. Both throw,
  // so a function with a return value may end in either.
  [[noreturn]] void fail(const std::string& message) const { throw RcError(peek().at, message); }
  [[noreturn]] void fail_at(const Token& t, const std::string& message) const { throw RcError(t.at, message); }

  static std::string describe(const Token& t) {
    switch (t.kind) {
      case TokenKind::End: return "the end of the script";
      case TokenKind::String: return "a string";
      default: return "'" + t.text + "'";
    }
  }

  bool is_word(std::string_view w, size_t ahead = 0) const {
    const Token& t = peek(ahead);
    return t.kind == TokenKind::Name && same_word(t.text, w);
  }
  bool is_punct(char c) const { return peek().kind == TokenKind::Punct && peek().text[0] == c; }
  bool accept_punct(char c) {
    if (!is_punct(c)) return false;
    next();
    return true;
  }
  void expect_comma() {
    if (!accept_punct(',')) fail("expected ',' but found " + describe(peek()));
  }
  bool accept_word(std::string_view w) {
    if (!is_word(w)) return false;
    next();
    return true;
  }
  void expect_begin() {
    if (!accept_word("BEGIN") && !accept_punct('{')) fail("expected BEGIN but found " + describe(peek()));
  }
  // Consumes the closing word or brace, and either may close a block opened by the other. The end
  // of the script throws, which keeps the loops over a block from running on.
  bool at_end_of_block() {
    if (peek().kind == TokenKind::End) fail("BEGIN without its END");
    return accept_word("END") || accept_punct('}');
  }
  std::string expect_string(const char* what) {
    if (peek().kind != TokenKind::String) fail(std::string("expected ") + what + " but found " + describe(peek()));
    return next().text;
  }
  void skip_memory_options() {
    while (peek().kind == TokenKind::Name &&
           std::any_of(std::begin(kMemoryOptions), std::end(kMemoryOptions),
                       [&](std::string_view o) { return same_word(peek().text, o); }))
      next();
  }

  // Expressions.
  Value primary() {
    // A prefix operator takes one primary and not the rest of the expression: -1 + 3 is (-1) + 3 =
    // 2.
    const Token& t = peek();
    if (accept_punct('(')) {
      Value v = expression();
      if (!accept_punct(')')) fail("expected ')' but found " + describe(peek()));
      return v;
    }
    if (accept_punct('-')) {
      // Wraps modulo 2^32, so -1 is 0xFFFFFFFF, a form that word_number() accepts as 16 bits.
      Value v = primary();
      return {uint32_t(0) - v.set, 0};
    }
    if (accept_punct('~')) return {~primary().set, 0};
    if (accept_word("NOT")) return {0, primary().set};
    if (t.kind == TokenKind::Number) return {next().value, 0};
    if (t.kind == TokenKind::Name) {
      if (auto v = find_constant(t.text)) {
        next();
        return {*v, 0};
      }
      fail("unknown name '" + t.text + "' (is the header that defines it included?)");
    }
    fail("expected a number but found " + describe(t));
  }

  // Operators apply from left to right without precedence: 1 | 1 + 1 is (1 | 1) + 1 = 2, where C
  // gives 3. Only '|' joins the bits to clear; the others keep those of the left side.
  Value expression() {
    Value v = primary();
    for (;;) {
      if (accept_punct('|')) {
        Value r = primary();
        v = {v.set | r.set, v.cleared | r.cleared};
      } else if (accept_punct('+')) {
        v.set += primary().set;
      } else if (accept_punct('-')) {
        v.set -= primary().set;
      } else if (accept_punct('&')) {
        v.set &= primary().set;
      } else {
        return v;
      }
    }
  }

  // For 3 | NOT 1 the expression has set 3 and cleared 1, which gives 2.
  uint32_t number() {
    Value v = expression();
    return v.set & ~v.cleared;
  }

  // Takes 0 to 65535 and, as wrapped 32-bit values, -32768 to -1. So -32768 (0xFFFF8000) becomes
  // 0x8000, while -32769 (0xFFFF7FFF) and 65536 are refused.
  uint16_t word_number(const char* what) {
    const Token& at = peek();
    uint32_t v = number();
    if (v > 0xFFFF && v < 0xFFFF8000u) fail_at(at, std::string(what) + " does not fit 16 bits");
    return uint16_t(v);
  }

  // Values above 32767 turn negative: 65535 is -1.
  int16_t coordinate() { return int16_t(word_number("coordinate")); }

  // Names are put in upper case here, which is what makes them compare without regard to case in
  // add(). A Name token is a name even if a constant is called the same; only a number, '(' or '-'
  // starts an expression.
  NameOrId name_or_id(const char* what) {
    const Token& t = peek();
    if (t.kind == TokenKind::Number || is_punct('(') || is_punct('-')) return {"", word_number(what), true};
    if (t.kind == TokenKind::Name || t.kind == TokenKind::String) {
      if (t.text.empty()) fail(std::string("empty ") + what);
      return {upper(next().text), 0, false};
    }
    fail(std::string("expected ") + what + " but found " + describe(t));
  }

  // Statements.
  void statement() {
    if (accept_word("STRINGTABLE")) return string_table();
    const Token& start = peek();
    NameOrId name = name_or_id("a resource name or number");
    const Token& type = peek();
    if (type.kind == TokenKind::End) fail_at(start, "resource without a type");
    if (accept_word("MENU")) return menu(name, start);
    if (accept_word("DIALOG")) return dialog(name, start);
    if (accept_word("ACCELERATORS")) return accelerators(name, start);
    if (accept_word("BITMAP")) return picture(name, start, kRtBitmap);
    if (accept_word("ICON")) return picture(name, start, kRtIcon);
    if (accept_word("CURSOR")) return picture(name, start, kRtCursor);
    if (accept_word("RCDATA")) return user_data(NameOrId{"", kRtRcdata, true}, name, start);
    // Any other name or number is taken as the resource's type, with the same kind of body as
    // RCDATA.
    if (type.kind == TokenKind::Name || type.kind == TokenKind::Number)
      return user_data(name_or_id("a resource type"), name, start);
    fail("expected a resource type but found " + describe(type));
  }

  void add(uint16_t type_id, const std::string& type_name, const NameOrId& name,
           std::vector<uint8_t> data, const Location& at) {
    for (const CompiledResource& r : out_)
      if (r.type_id == type_id && r.type_name == type_name && r.id == (name.is_id ? name.id : 0) &&
          r.id_name == (name.is_id ? "" : name.name))
        throw RcError(at, "resource defined twice");
    // Named resources carry the id 0 in the list, so a numbered one may not use it.
    if (name.is_id && name.id == 0) throw RcError(at, "resource number 0");
    CompiledResource r;
    r.type_id = type_id;
    r.type_name = type_name;
    r.id = name.is_id ? name.id : 0;
    r.id_name = name.is_id ? "" : name.name;
    r.data = std::move(data);
    out_.push_back(std::move(r));
  }

  void string_table() {
    if (!string_at_.line) string_at_ = peek().at;
    skip_memory_options();
    expect_begin();
    while (!at_end_of_block()) {
      const Token& at = peek();
      uint16_t id = word_number("string number");
      accept_punct(',');
      std::string text = expect_string("the string's text");
      if (text.size() > 255) fail_at(at, "string longer than 255 characters");
      // strings_ spans all tables, so a number may not recur in another STRINGTABLE either;
      // emplace leaves the first text in place and reports the clash.
      if (!strings_.emplace(id, std::move(text)).second) fail_at(at, "string " + std::to_string(id) + " defined twice");
    }
  }

  // Commas are optional here, and the first word that is no option ends the list and is left for
  // the caller.
  uint16_t menu_options() {
    uint16_t flags = 0;
    for (;;) {
      accept_punct(',');
      if (accept_word("GRAYED")) flags |= kMfGrayed;
      else if (accept_word("INACTIVE")) flags |= kMfDisabled;
      else if (accept_word("CHECKED")) flags |= kMfChecked;
      else if (accept_word("MENUBARBREAK")) flags |= kMfMenuBarBreak;
      else if (accept_word("MENUBREAK")) flags |= kMfMenuBreak;
      else if (accept_word("HELP")) flags |= kMfHelp;
      else return flags;
    }
  }

  std::vector<MenuItem> menu_items() {
    const Token& start = peek();
    expect_begin();
    std::vector<MenuItem> items;
    while (!at_end_of_block()) {
      MenuItem item;
      if (accept_word("POPUP")) {
        item.popup = true;
        item.text = expect_string("the popup's text");
        item.flags = menu_options();
        // A popup's items are a block of their own, read by this same method, so popups may nest.
        item.items = menu_items();
      } else if (accept_word("MENUITEM")) {
        if (!accept_word("SEPARATOR")) {
          item.text = expect_string("the item's text");
          expect_comma();
          item.id = word_number("command id");
          item.flags = menu_options();
        }
      } else {
        fail("expected MENUITEM or POPUP but found " + describe(peek()));
      }
      items.push_back(std::move(item));
    }
    if (items.empty()) fail_at(start, "a menu needs at least one item");
    return items;
  }

  void menu(const NameOrId& name, const Token& start) {
    skip_memory_options();
    add(kRtMenu, "", name, menu_template(menu_items()), start.at);
  }

  void accelerators(const NameOrId& name, const Token& start) {
    skip_memory_options();
    expect_begin();
    std::vector<Accelerator> entries;
    while (!at_end_of_block()) {
      const Token& at = peek();
      Accelerator a;
      std::string key_text;
      bool is_text = peek().kind == TokenKind::String;
      if (is_text) {
        key_text = next().text;
        if (key_text.size() == 2 && key_text[0] == '^') {
          // Both "^c" and "^C" give 'C' - '@' = 67 - 64 = 3. The range '@' to '_' gives the
          // control codes 0 to 31.
          char c = char(std::toupper(uint8_t(key_text[1])));
          if (c < '@' || c > '_') fail_at(at, "\"^\" needs a letter");
          a.key = uint16_t(c - '@');
        } else if (key_text.size() == 1) {
          // Goes through uint8_t so that a character above 127 doesn't become a negative number
          // where char is signed.
          a.key = uint8_t(key_text[0]);
        } else {
          fail_at(at, "an accelerator key is one character or \"^\" and a letter");
        }
      } else {
        a.key = word_number("key");
      }
      expect_comma();
      a.id = word_number("command id");
      // ASCII sets no flag, being what the lack of VIRTKEY means; it is remembered only to refuse
      // the two together.
      bool ascii = false;
      for (;;) {
        accept_punct(',');
        if (accept_word("VIRTKEY")) a.flags |= kFVirtKey;
        else if (accept_word("ASCII")) ascii = true;
        else if (accept_word("NOINVERT")) a.flags |= kFNoInvert;
        else if (accept_word("SHIFT")) a.flags |= kFShift;
        else if (accept_word("CONTROL")) a.flags |= kFControl;
        else if (accept_word("ALT")) a.flags |= kFAlt;
        else break;
      }
      if (ascii && (a.flags & kFVirtKey)) fail_at(at, "an accelerator is either VIRTKEY or ASCII");
      if (a.flags & kFVirtKey) {
        // key_text can't be empty here, as the length checks above let through one or two
        // characters only. A lone "^" is refused as well.
        if (is_text && key_text[0] == '^') fail_at(at, "\"^\" keys are ASCII keys, not VIRTKEY");
        // Virtual keys of letters are their upper-case characters.
        if (is_text) a.key = uint16_t(std::toupper(uint8_t(a.key)));
      }
      entries.push_back(a);
    }
    if (entries.empty()) fail_at(start, "an accelerator table needs at least one entry");
    add(kRtAccelerator, "", name, accelerator_table(entries), start.at);
  }

  void dialog(const NameOrId& name, const Token& start) {
    skip_memory_options();
    Dialog d;
    d.x = coordinate();
    expect_comma();
    d.y = coordinate();
    expect_comma();
    d.cx = coordinate();
    expect_comma();
    d.cy = coordinate();
    bool has_style = false, has_caption = false, has_font = false;
    uint32_t style = 0;
    // These statements may come in any order, and a repeated one replaces the earlier. The first
    // token that starts none of them ends the list and must open the block of controls.
    for (;;) {
      if (accept_word("STYLE")) {
        style = number();
        has_style = true;
      } else if (accept_word("CAPTION")) {
        d.caption = expect_string("the caption");
        has_caption = true;
      } else if (accept_word("FONT")) {
        d.point_size = word_number("point size");
        expect_comma();
        d.face = expect_string("the font's face name");
        has_font = true;
      } else if (accept_word("CLASS")) {
        if (peek().kind != TokenKind::String && peek().kind != TokenKind::Name)
          fail("expected the class name but found " + describe(peek()));
        d.class_name = next().text;
      } else if (accept_word("MENU")) {
        d.menu = name_or_id("the menu's name or number");
      } else {
        break;
      }
    }
    // Without STYLE this is 0x80880000, and a caption makes it 0x80C80000.
    d.style = has_style ? style : (kWsPopup | kWsBorder | kWsSysMenu);
    if (has_caption) d.style |= kWsCaption;
    // The flag follows the FONT statement, whatever STYLE said: in a dialog template it announces
    // the point size and face name, so the two must agree.
    if (has_font) d.style |= kDsSetFont;
    else d.style &= ~kDsSetFont;
    expect_begin();
    while (!at_end_of_block()) d.items.push_back(control());
    if (d.items.size() > 255) throw RcError(start.at, "a dialog holds at most 255 controls");
    add(kRtDialog, "", name, dialog_template(d), start.at);
  }

  // Text in quotes is kept as written and may be empty. A bare name gets the same upper case that
  // name_or_id() gives resource names, so that the two match.
  NameOrId control_text() {
    const Token& t = peek();
    if (t.kind == TokenKind::String) return {next().text, 0, false};
    if (t.kind == TokenKind::Number) return {"", word_number("resource number"), true};
    if (t.kind == TokenKind::Name) return {upper(next().text), 0, false};
    fail("expected the control's text but found " + describe(t));
  }

  void rect(DialogItem& it) {
    it.x = coordinate();
    expect_comma();
    it.y = coordinate();
    expect_comma();
    it.cx = coordinate();
    expect_comma();
    it.cy = coordinate();
  }

  // Optional trailing style: ORed into the defaults; NOT removes default bits.
  uint32_t trailing_style(uint32_t defaults) {
    if (!accept_punct(',')) return defaults;
    Value v = expression();
    // Clearing comes last, so NOT wins over the defaults: LISTBOX starts as 0x50800001, and NOT
    // 0x00800000 leaves 0x50000001.
    return (defaults | v.set) & ~v.cleared;
  }

  DialogItem control() {
    DialogItem it;
    const Token& kw = peek();
    // CONTROL has its style before the rectangle and must have one; the other statements have it
    // last and optional.
    if (accept_word("CONTROL")) {
      it.text = control_text();
      expect_comma();
      it.id = word_number("control id");
      expect_comma();
      const Token& cls = peek();
      if (cls.kind == TokenKind::String || cls.kind == TokenKind::Name) {
        std::string name = next().text;
        for (const auto& [known, byte] : kClassNames)
          if (same_word(name, known)) it.class_byte = byte;
        if (!it.class_byte) {
          // Only a quoted name can be a class of the script's own, so a misspelt bare one such as
          // BUTTN is reported here.
          if (cls.kind == TokenKind::Name) fail_at(cls, "unknown control class '" + name + "' (quote a class of your own)");
          it.class_name = name;
        }
      } else {
        fail("expected the control's class but found " + describe(cls));
      }
      expect_comma();
      Value v = expression();
      it.style = ((kWsChild | kWsVisible) | v.set) & ~v.cleared;
      expect_comma();
      rect(it);
      return it;
    }
    if (accept_word("ICON")) {
      it.text = control_text();
      expect_comma();
      it.id = word_number("control id");
      expect_comma();
      it.x = coordinate();
      expect_comma();
      it.y = coordinate();
      it.class_byte = kStatic;
      it.style = kWsChild | kWsVisible | 0x03;  // SS_ICON
      // The size is optional, but a style can only follow a size: the first number after y is read
      // as cx.
      if (accept_punct(',')) {
        it.cx = coordinate();
        expect_comma();
        it.cy = coordinate();
        it.style = trailing_style(it.style);
      }
      return it;
    }
    for (const ControlKind& k : kControls) {
      if (!accept_word(k.keyword)) continue;
      // The text must be a string here, where CONTROL and ICON also take a resource name or
      // number.
      if (k.has_text) {
        it.text = {expect_string("the control's text"), 0, false};
        expect_comma();
      }
      it.id = word_number("control id");
      expect_comma();
      rect(it);
      it.class_byte = k.class_byte;
      it.style = trailing_style(kWsChild | kWsVisible | k.style);
      return it;
    }
    fail_at(kw, "expected a control statement but found " + describe(kw));
  }

  std::string file_argument() {
    const Token& t = peek();
    if (t.kind != TokenKind::String && t.kind != TokenKind::Name) fail("expected a file name but found " + describe(t));
    std::string name = next().text;
    // Backslashes become '/', so a path written the Windows way also opens on systems that know
    // only '/'.
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
  }

  std::string read_file(const std::string& name, const Token& at) {
    std::string path = !name.empty() && name[0] == '/' ? name : base_dir_ + "/" + name;
    // Binary mode keeps line ends and other bytes unchanged, which user data needs.
    std::ifstream in(path, std::ios::binary);
    if (!in) fail_at(at, "cannot read " + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  void picture(const NameOrId& name, const Token& start, ResourceType type) {
    skip_memory_options();
    const Token& at = peek();
    std::string file = file_argument();
    std::string text = read_file(file, at);
    Picture p;
    // Errors from read_xpm know nothing of the script, so they are caught and thrown again with
    // the file name and the place of the file argument.
    try {
      p = read_xpm(text);
    } catch (const std::runtime_error& e) {
      fail_at(at, file + ": " + e.what());
    }
    std::vector<uint8_t> data = type == kRtBitmap ? bitmap_resource(p)
                                : type == kRtIcon ? icon_resource(p)
                                                  : cursor_resource(p);
    add(type, "", name, std::move(data), start.at);
  }

  void user_data(const NameOrId& type, const NameOrId& name, const Token& start) {
    skip_memory_options();
    std::vector<uint8_t> data;
    if (is_word("BEGIN") || is_punct('{')) {
      expect_begin();
      bool first = true;
      while (!at_end_of_block()) {
        // Values need a comma between them, and a comma before END is an error, as another value
        // must follow it.
        if (!first) expect_comma();
        first = false;
        if (peek().kind == TokenKind::String) {
          // A string adds its characters alone, with no ending NUL.
          const std::string& s = next().text;
          data.insert(data.end(), s.begin(), s.end());
          continue;
        }
        // Only the first token of the value decides its size: 1L + 2 takes four bytes, 1 + 2 takes
        // two.
        bool is_long = peek().kind == TokenKind::Number && peek().is_long;
        const Token& at = peek();
        uint32_t v = number();
        // Low byte first: 0x1234 is stored as 34 12, and 0x12345678L as 78 56 34 12.
        data.push_back(uint8_t(v)), data.push_back(uint8_t(v >> 8));
        if (is_long) {
          data.push_back(uint8_t(v >> 16)), data.push_back(uint8_t(v >> 24));
        } else if (v > 0xFFFF && v < 0xFFFF8000u) {
          fail_at(at, "number does not fit a WORD (write it with L for a DWORD)");
        }
      }
    } else {
      // Taken before file_argument() moves on, so an unreadable file is reported at its name.
      const Token& at = peek();
      std::string text = read_file(file_argument(), at);
      data.assign(text.begin(), text.end());
    }
    if (type.is_id) add(type.id, "", name, std::move(data), start.at);
    else add(0, type.name, name, std::move(data), start.at);
  }

  std::vector<Token> tokens_;
  size_t pos_ = 0;
  std::string base_dir_;
  std::vector<CompiledResource> out_;
  std::map<uint16_t, std::string> strings_;
  Location string_at_;
};

}  // namespace

// Each call builds its own Compiler, as one can run only once. The whole text is split into tokens
// before the first statement is read, so an error in that step comes before any about statements.
std::vector<CompiledResource> compile_script(std::string_view text, const std::string& file_name,
                                             const std::string& base_dir) {
  return Compiler(tokenize(text, file_name), base_dir).run();
}

}  // namespace w16rc
