/*
 * Builds a Document from the messages a converter sends during an import. The static procedure
 * recovers the session from the host data pointer and passes the message to handle. Definitions
 * are appended to the document's lists and answered with an id, while paragraph and character
 * messages change the state kept in open_ and format_. Text joins the open paragraph under the
 * current character format, and a paragraph end copies that paragraph into the document. Call
 * finish after the last message, or text with no paragraph end after it is not kept.
 */
#include "host_session.h"

#include <cstdio>
#include <cstring>

namespace kvhost {
namespace {

// Null for an unknown property makes the caller log its number instead; the names serve the log
// only.
const char* property_name(int p) {
  switch (p) {
    case PP_TABSET: return "tabset";
    case PP_LEFTINDENT: return "left";
    case PP_RIGHTINDENT: return "right";
    case PP_FIRSTINDENT: return "first";
    case PP_ALIGN: return "align";
    case PP_COLUMNS: return "columns";
    case PP_COLUMNGAP: return "gap";
    case PP_BORDERSTYLE: return "borderstyle";
    case PP_BORDERSIDES: return "sides";
    case PP_LINESPACING: return "spacing";
    case PP_SPACEBEFORE: return "before";
    case PP_SPACEAFTER: return "after";
    default: return nullptr;
  }
}

const char* attribute_name(int a) {
  switch (a) {
    case CA_BOLD: return "bold";
    case CA_ITALIC: return "italic";
    case CA_UNDERLINE: return "underline";
    case CA_CAPS: return "caps";
    case CA_POSITION: return "position";
    default: return nullptr;
  }
}

std::string number_line(const char* what, long a) { return std::string(what) + " " + std::to_string(a); }

}  // namespace

// Works by count, not by terminator, so a zero byte inside the text is shown as \x00 and does not
// end it. Quotes and backslashes get a backslash, which keeps them distinct from the closing quote
// and from escapes.
std::string quoted(const char* bytes, size_t count) {
  std::string out = "\"";
  for (size_t i = 0; i < count; ++i) {
    // Where char is signed, a byte such as 0xE9 would be negative and print as \xFFFFFFE9, cut to
    // the buffer; the cast makes it \xE9.
    const uint8_t c = uint8_t(bytes[i]);
    if (c == '\t') out += "\\t";
    else if (c == '"' || c == '\\') out += '\\', out += char(c);
    else if (c >= 32 && c < 127) out += char(c);
    else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out + "\"";
}

// The name is measured with strnlen because it may fill its field without a terminating zero.
// Escaping can make it up to four times longer; snprintf cuts the line to the buffer if need be.
std::string describe_style(const StyleRecord& s) {
  char line[320];
  std::snprintf(line, sizeof line,
                "style %s font=%d size=%d attr=0x%02X align=%d li=%d ri=%d fi=%d tabs=%d sb=%d "
                "sa=%d border=%d/%d spacing=%d next=%d",
                quoted(s.name, strnlen(s.name, sizeof s.name)).c_str(), s.font, s.point_size,
                s.attributes, s.alignment, s.left_indent, s.right_indent, s.first_indent,
                s.tab_set, s.space_before, s.space_after, s.border_style, s.border_sides,
                s.line_spacing, s.next_style);
  return line;
}

// Static, so that it can be passed as a plain function pointer. The host data must point to a live
// HostSession for as long as the converter sends messages.
int16_t HostSession::host_proc(WORD, WORD message, void* host_data, int16_t word, LPARAM value) {
  return static_cast<HostSession*>(host_data)->handle(message, word, value);
}

Paragraph& HostSession::paragraph() { return open_; }

// Starts a new run only when the format differs from that of the last run, so "ab" and "cd" sent
// under one format become the single run "abcd". Turning bold on and off again with no text
// between leaves no trace.
void HostSession::add_text(const char* bytes, int count) {
  if (count <= 0) return;
  std::vector<Run>& runs = open_.runs;
  if (runs.empty() || !(runs.back().format == format_)) runs.push_back(Run{format_, {}});
  runs.back().text.append(bytes, size_t(count));
}

// The -1 sets this paragraph apart from the ends a converter reports, and the RTF export writes no
// paragraph end for it. An open paragraph without runs is dropped. Clearing the runs makes a
// second call add nothing.
void HostSession::finish() {
  if (!open_.runs.empty()) {
    open_.end = -1;  // no paragraph end in the file
    document_.paragraphs.push_back(open_);
  }
  open_.runs.clear();
}

int16_t HostSession::handle(WORD message, int16_t word, LPARAM value) {
  Document& d = document_;
  switch (message) {
    case HM_DEFINEFONT: {
      const char* face = reinterpret_cast<const char*>(value);
      // A null face becomes an empty name, and at most 255 bytes are read.
      std::string name = face ? std::string(face, strnlen(face, 255)) : std::string();
      log("font " + std::to_string(word) + " " + quoted(name.data(), name.size()));
      // With 255 fonts stored, a further one is not added and is answered with the id of the last,
      // 254.
      if (d.fonts.size() >= 255) return int16_t(d.fonts.size() - 1);
      d.fonts.push_back(Font{word, name});
      return int16_t(d.fonts.size() - 1);
    }
    case HM_DEFINESTYLE: {
      const StyleRecord& s = *reinterpret_cast<const StyleRecord*>(value);
      log(describe_style(s));
      // The record is copied, and its index is the id by which apply and reset messages find it
      // later.
      d.styles.push_back(s);
      return int16_t(d.styles.size() - 1);
    }
    case HM_DEFINETABS: {
      const TabStop* stops = reinterpret_cast<const TabStop*>(value);
      std::string line = "tabs";
      std::vector<TabStop> set;
      for (int i = 0; i < word; ++i) {
        set.push_back(stops[i]);
        // The mask keeps the index within the four letters: a stop at 720 of type 2 is logged as "
        // 720R".
        line += " " + std::to_string(stops[i].position) + "LCRD"[stops[i].type & 3];
      }
      log(line);
      d.tab_sets.push_back(std::move(set));
      // The first set is answered with 0 + 2 = 2, because ids 0 and 1 mean no set.
      return int16_t(d.tab_sets.size() - 1 + kFirstTabSet);
    }
    case HM_PARAEND:
      log(number_line("paraend", long(value)));
      // Only the runs and the end are cleared afterwards. Style and paragraph format stay in
      // open_, so the next paragraph inherits them until a message changes them. Unlike in finish,
      // a paragraph without runs is stored too.
      open_.end = int(value);
      d.paragraphs.push_back(open_);
      open_.runs.clear();
      open_.end = 0;
      return 0;
    case HM_PARAPROP: {
      const char* name = property_name(word);
      log(name ? number_line((std::string("pp ") + name).c_str(), long(value))
               : "pp " + std::to_string(word) + " " + std::to_string(long(value)));
      ParagraphFormat& f = open_.format;
      const int v = int(value);
      switch (word) {
        case PP_TABSET: f.tab_set = v; break;
        case PP_LEFTINDENT: f.left = v; break;
        case PP_RIGHTINDENT: f.right = v; break;
        case PP_FIRSTINDENT: f.first = v; break;
        case PP_ALIGN: f.align = v; break;
        case PP_COLUMNS: f.columns = v; break;
        case PP_COLUMNGAP: f.column_gap = v; break;
        case PP_BORDERSTYLE: f.border_style = v; break;
        case PP_BORDERSIDES: f.border_sides = v; break;
        case PP_LINESPACING: f.line_spacing = v; break;
        case PP_SPACEBEFORE: f.space_before = v; break;
        case PP_SPACEAFTER: f.space_after = v; break;
        default: break;
      }
      return 0;
    }
    case HM_CHARFORMAT:
      log(number_line(word == CF_FONT ? "cf font" : word == CF_SIZE ? "cf size" : "cf ?", long(value)));
      if (word == CF_FONT) format_.font = int(value);
      else if (word == CF_SIZE) format_.size = int(value);
      return 0;
    case HM_CHARATTR: {
      const char* name = attribute_name(word);
      log(name ? number_line((std::string("ca ") + name).c_str(), long(value))
               : "ca " + std::to_string(word) + " " + std::to_string(long(value)));
      const int v = int(value);
      // Bold, italic and caps treat any nonzero value as on; underline and position keep the value
      // itself, since they have more than two states.
      switch (word) {
        case CA_BOLD: format_.bold = v != 0; break;
        case CA_ITALIC: format_.italic = v != 0; break;
        case CA_CAPS: format_.caps = v != 0; break;
        case CA_UNDERLINE: format_.underline = v; break;
        case CA_POSITION: format_.position = v; break;
        default: break;
      }
      return 0;
    }
    case HM_TEXT: {
      const char* bytes = reinterpret_cast<const char*>(value);
      // Tests record_ first so that the quoted copy is not built when nobody wants it. A negative
      // count is taken as 0, as it would turn into a huge size_t.
      if (record_) log("text " + quoted(bytes, size_t(word > 0 ? word : 0)));
      add_text(bytes, word);
      return 0;
    }
    case HM_APPLYSTYLE:
      log(number_line("apply", word));
      // Only the id is stored, unchecked. The style's layout values reach the paragraph with the
      // reset message, so a converter must apply first and reset second.
      open_.style = word;
      return 0;
    case HM_RESETPARA:
      log("reset");
      // Without a known style the format falls back to the defaults. With one, columns and column
      // gap also return to their defaults of 1 and 720, since they are not taken from the style.
      // The character format is not touched.
      if (open_.style >= 0 && size_t(open_.style) < d.styles.size()) {
        const StyleRecord& s = d.styles[size_t(open_.style)];
        ParagraphFormat& f = open_.format;
        f = ParagraphFormat{};
        f.tab_set = s.tab_set;
        f.left = s.left_indent, f.right = s.right_indent, f.first = s.first_indent;
        f.align = s.alignment;
        f.border_style = s.border_style, f.border_sides = s.border_sides;
        f.line_spacing = s.line_spacing;
        f.space_before = s.space_before, f.space_after = s.space_after;
      } else {
        open_.format = ParagraphFormat{};
      }
      return 0;
    case HM_PAGESIZE: {
      const PageSizeRecord& p = *reinterpret_cast<const PageSizeRecord*>(value);
      log("page " + std::to_string(p.height) + " " + std::to_string(p.width) + " " +
          std::to_string(p.landscape));
      d.page = p;
      return 0;
    }
    case HM_MARGINS: {
      const MarginRecord& m = *reinterpret_cast<const MarginRecord*>(value);
      log("margins " + std::to_string(m.left) + " " + std::to_string(m.top) + " " +
          std::to_string(m.right) + " " + std::to_string(m.bottom));
      d.margins = m;
      // Tells margins that were sent from the initial zeros.
      d.has_margins = true;
      return 0;
    }
    default:
      log("message " + std::to_string(message) + " " + std::to_string(word) + " " +
          std::to_string(long(value)));
      return 0;
  }
}

}  // namespace kvhost
