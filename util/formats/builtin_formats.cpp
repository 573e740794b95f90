// The built-in formats: templates in the string table (1050 + tag) with placeholder codes
// for the international settings, expanded at start-up and whenever "Intl" changes, and
// their display names (1100 + tag; "|" shows the expanded format itself).
#include "formats/builtin_formats.h"

#include "core/library_strings.h"
#include "core/library_text.h"
#include "settings/intl_record.h"

#include <kvutil.h>
#include <w16/windows.h>

#include <array>
#include <cstring>
#include <string>

namespace kvutil {

namespace {

// The tags in list order. Every format is listable except Character and Memo.
constexpr std::array<uint8_t, kFormatCount> kListOrder = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 35, 13, 14, 15, 16,
    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34,
};
// Takes a list position, not a tag. Tag 35 stands at position 13 and moves the tags from 13 on by
// one, so position 33 holds tag 32, Memo. A change to kListOrder has to be matched here.
constexpr bool listable_position(int position) { return position != 0 && position != 33; }

constexpr size_t kTemplateSize = 128;
constexpr size_t kExpandedSize = 256;
constexpr size_t kNameSize = 80;  // at most 79 characters and a NUL

// A slot whose template could not be loaded keeps present false, and builtin_format then returns
// an empty view for its tag.
struct FormatSlot {
  bool present = false;
  std::string text;
};
std::array<FormatSlot, kFormatCount> g_formats;  // by list position
char g_name[kNameSize];
char g_format_copy[kExpandedSize];

int position_of_tag(long tag) {
  for (int p = 0; p < kFormatCount; ++p) {
    if (kListOrder[p] == tag) return p;
  }
  return -1;
}

// The position in the full list of the n-th format of the chosen list; -1 past its end.
int full_position(int position, bool listable_only) {
  if (position < 0) return -1;
  if (!listable_only) return position < kFormatCount ? position : -1;
  int seen = 0;
  for (int p = 0; p < kFormatCount; ++p) {
    if (!listable_position(p)) continue;
    // Counts listable positions until the wanted one is reached: position 0 of the listable list
    // is full position 1, and 12 is full position 13.
    if (seen++ == position) return p;
  }
  return -1;
}

// The display name of the format at a full-list position; false when it cannot be loaded.
bool format_name(int position, char* out, size_t size) {
  const int tag = kListOrder[position];
  if (load_library_string(IDS_FORMAT_NAME_FIRST + tag, out, static_cast<int>(size)) == 0) return false;
  if (std::strcmp(out, "|") == 0) {
    const std::string& text = g_formats[position].text;
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
  }
  return true;
}

}  // namespace

// Copies the template, replacing each "|" and the character after it by a setting. For example
// "|(0" becomes "(0)" with iNegCurr 0, "0-" with 3 and "-0" with 1. The result is cut to fit; size
// must be at least 1, as the NUL is written in any case.
std::string_view expand_format_template(std::string_view t, char* out, size_t size) {
  const IntlSettings& intl = _ITSYSINTL;
  size_t n = 0;
  auto put = [&](std::string_view s) {
    for (char c : s) {
      if (n + 1 < size) out[n++] = c;
    }
  };
  const char* pending = "";  // the end character of the section
  for (size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    // A bare ";" ends the section, so the closing ")" or "-" has to go in before it. The code "|;"
    // instead inserts the list separator and leaves the section open.
    if (c == ';') {
      put(pending);
      pending = "";
      put(";");
      continue;
    }
    // A "|" that is the last character has no code after it and is dropped.
    if (c != '|' || i + 1 >= t.size()) {
      if (c != '|') put(std::string_view(&c, 1));
      continue;
    }
    switch (t[++i]) {
      case '$': put(intl.sCurrency); break;
      case ',': put(intl.sThousand); break;
      case '.': put(intl.sDecimal); break;
      case '-': put(intl.sDate); break;
      case ':': put(intl.sTime); break;
      case ';': put(intl.sList); break;
      case 'A':
      case 'a':
        put(intl.s1159);
        put("/");
        put(intl.s2359);
        break;
      case '|': put("|"); break;
      case '(':
        switch (intl.iNegCurr) {
          case 0:
          case 4:
            put("(");
            pending = ")";
            break;
          case 3:
          case 7:
            pending = "-";
            break;
          default:
            put("-");
            break;
        }
        break;
      default:
        break;
    }
  }
  put(pending);
  out[n] = '\0';
  return {out, n};
}

std::string_view builtin_format(long tag) {
  int p = position_of_tag(tag);
  if (p < 0 || !g_formats[p].present) return {};
  const std::string& text = g_formats[p].text;
  // The view points into one shared buffer, so the next call overwrites it. The copy does not
  // depend on the slot, which a reload replaces.
  size_t n = text.size() < sizeof g_format_copy - 1 ? text.size() : sizeof g_format_copy - 1;
  std::memcpy(g_format_copy, text.data(), n);
  g_format_copy[n] = '\0';
  return {g_format_copy, n};
}

void free_builtin_formats() {
  for (FormatSlot& slot : g_formats) slot = FormatSlot{};
}

}  // namespace kvutil

void _NFLOADINTERNALFORMATS(void) {
  using namespace kvutil;
  // Slots are emptied first, so a template that fails to load leaves no text from the earlier
  // settings behind.
  free_builtin_formats();
  char template_text[kTemplateSize];
  char expanded[kExpandedSize];
  for (int p = 0; p < kFormatCount; ++p) {
    const int tag = kListOrder[p];
    if (load_library_string(IDS_FORMAT_TEMPLATE_FIRST + tag, template_text, sizeof template_text) == 0) {
      continue;
    }
    g_formats[p].text = std::string(expand_format_template(template_text, expanded, sizeof expanded));
    g_formats[p].present = true;
  }
}

int _NFTAGTOINDEX(LONG tag, BOOL listable_only) {
  int p = kvutil::position_of_tag(tag);
  if (p < 0) return -1;
  if (!listable_only) return p;
  int listed = 0;
  // The listable index is the number of listable positions before this one: tag 35 at position 13
  // has positions 1 to 12 before it and gets 12.
  for (int q = 0; q < p; ++q) listed += kvutil::listable_position(q) ? 1 : 0;
  return listed;
}

int _NFINDEXTOTAG(int position, BOOL listable_only) {
  int p = kvutil::full_position(position, listable_only != 0);
  return p < 0 ? -1 : kvutil::kListOrder[p];
}

LPSTR _NFGETFMTSTR(int position, BOOL listable_only) {
  using namespace kvutil;
  // Cleared first, so a position outside the list returns an empty string and not the name from an
  // earlier call. Callers share this one buffer.
  g_name[0] = '\0';
  int p = full_position(position, listable_only != 0);
  if (p >= 0) format_name(p, g_name, sizeof g_name);
  return g_name;
}

LONG _NFFILLDIALOGBOX(HWND list, UINT add_message, BOOL listable_only) {
  using namespace kvutil;
  char name[kNameSize];
  for (int p = 0; p < kFormatCount; ++p) {
    if (listable_only && !listable_position(p)) continue;
    // The first name that cannot be loaded stops the filling with 0; the entries already sent stay
    // in the list.
    if (!format_name(p, name, sizeof name)) return 0;
    SendMessage(list, add_message, 0, reinterpret_cast<LPARAM>(name));
  }
  return 1;
}
