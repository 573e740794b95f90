/*
 * Reads XPM text into a picture with one colour value per pixel, and writes such pictures as the
 * device-independent bitmaps of bitmap, icon and cursor resources. Reading gathers the string
 * literals first, then takes them by position: header, colour lines, rows. The XPM palette is not
 * kept, so writing builds its own colour table from the pixels and chooses the bit count by the
 * number of distinct colours. Transparent pixels stay marked until then, when the kind of resource
 * decides how they are drawn. Failures throw std::runtime_error without a script location.
 */
#include "xpm_picture.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

namespace w16rc {
namespace {

// Bounds the memory and the arithmetic: the widest row is 4096 * 24 = 98304 bits, well within an
// int.
constexpr int kMaxSide = 4096;

// Being noreturn lets a function that returns a value end with this call, as parse_colour does.
[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

// The string literals of the XPM file in order; comments are skipped.
std::vector<std::string> xpm_strings(std::string_view text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    // Comments are matched before quotes, so a quote inside a comment does not open a literal.
    if (text.substr(i, 2) == "/*") {
      size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) fail("comment without its end");
      i = end + 2;
    } else if (text.substr(i, 2) == "//") {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (text[i] == '"') {
      std::string s;
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\n') fail("string without its closing quote");
        // Drops the backslash and keeps the next character as it is, so an escaped quote does not
        // end the literal.
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        s += text[i];
      }
      if (i >= text.size()) fail("string without its closing quote");
      ++i;
      out.push_back(std::move(s));
    } else {
      // The C code around the literals, such as the declaration and the commas, is passed over
      // unread.
      ++i;
    }
  }
  return out;
}

struct NamedColour {
  const char* name;
  int32_t rgb;
};

constexpr NamedColour kColourNames[] = {
    {"black", 0x000000},  {"white", 0xFFFFFF},    {"red", 0xFF0000},     {"green", 0x00FF00},
    {"blue", 0x0000FF},   {"yellow", 0xFFFF00},   {"cyan", 0x00FFFF},    {"magenta", 0xFF00FF},
    {"gray", 0x808080},   {"grey", 0x808080},     {"silver", 0xC0C0C0},  {"navy", 0x000080},
    {"maroon", 0x800000}, {"olive", 0x808000},    {"purple", 0x800080},  {"teal", 0x008080},
    {"darkgray", 0x808080}, {"darkgrey", 0x808080}, {"lightgray", 0xC0C0C0},
    {"lightgrey", 0xC0C0C0},
};

int hex_value(char c) {
  if (std::isdigit(uint8_t(c))) return c - '0';
  if (std::isxdigit(uint8_t(c))) return std::tolower(uint8_t(c)) - 'a' + 10;
  return -1;
}

int32_t parse_colour(const std::string& spec) {
  std::string lower;
  for (char c : spec) lower += char(std::tolower(uint8_t(c)));
  if (lower == "none") return Picture::kNone;
  if (!lower.empty() && lower[0] == '#') {
    std::string digits = lower.substr(1);
    // Accepts three channels of one to four digits each, so 3, 6, 9 or 12 in all.
    if (digits.empty() || digits.size() % 3 != 0 || digits.size() > 12) fail("bad colour '" + spec + "'");
    size_t n = digits.size() / 3;
    int32_t rgb = 0;
    for (int part = 0; part < 3; ++part) {
      int v = 0;
      for (size_t k = 0; k < n; ++k) {
        int h = hex_value(digits[part * n + k]);
        if (h < 0) fail("bad colour '" + spec + "'");
        if (k < 2) v = v * 16 + h;  // the top 8 bits of each channel
      }
      // Spreads one digit over the full range: F is 15 and 15 * 17 = 255, so #00F equals #0000FF.
      if (n == 1) v = v * 17;
      rgb = rgb << 8 | v;
    }
    return rgb;
  }
  for (const NamedColour& c : kColourNames)
    if (lower == c.name) return c.rgb;
  fail("unknown colour name '" + spec + "'");
}

// Runs of blanks give no empty words, and a blank string gives an empty list.
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(uint8_t(s[i]))) ++i;
    size_t start = i;
    while (i < s.size() && !std::isspace(uint8_t(s[i]))) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// Six digits at most keep stoi from overflowing. A sign is not a digit, so negative numbers are
// refused.
int parse_int(const std::string& s, const char* what) {
  if (s.empty() || s.size() > 6 || !std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(uint8_t(c)); }))
    fail(std::string("bad ") + what + " '" + s + "'");
  return std::stoi(s);
}

// Packed little-endian output.
struct Bytes {
  std::vector<uint8_t> v;
  void u8(uint32_t x) { v.push_back(uint8_t(x)); }
  void u16(uint32_t x) { u8(x), u8(x >> 8); }
  void u32(uint32_t x) { u16(x), u16(x >> 16); }
};

// Rows are padded to whole 32-bit units: 3 pixels of 4 bits are 12 bits and take 4 bytes, and 300
// of 24 bits take 900.
size_t row_stride(int width, int bits) { return size_t((width * bits + 31) / 32) * 4; }

// Header, colour table and rows, with "None" drawn as none_rgb. A doubled header has
// the icon's height and counts the AND mask that follows the rows in its image size.
void write_dib(Bytes& out, const Picture& p, int32_t none_rgb, bool doubled) {
  std::vector<int32_t> colours;
  for (int32_t px : p.pixels) {
    // Transparent pixels count as none_rgb, so they share a table entry with real pixels of that
    // colour.
    int32_t rgb = px == Picture::kNone ? none_rgb : px;
    if (std::find(colours.begin(), colours.end(), rgb) == colours.end()) colours.push_back(rgb);
  }
  // Sorting makes the table depend on the set of colours, not on where they first appear. It must
  // come before the rows are written, as a pixel's index is its colour's place here.
  std::sort(colours.begin(), colours.end());
  int bits = colours.size() <= 2 ? 1 : colours.size() <= 16 ? 4 : colours.size() <= 256 ? 8 : 24;
  size_t stride = row_stride(p.width, bits);
  size_t image = stride * size_t(p.height);
  size_t mask_stride = row_stride(p.width, 1);
  // For 32 by 32 pixels of 4 bits, the rows take 16 * 32 = 512 bytes and the mask 4 * 32 = 128,
  // giving 640.
  if (doubled) image += mask_stride * size_t(p.height);

  out.u32(40);
  out.u32(uint32_t(p.width));
  out.u32(uint32_t(doubled ? p.height * 2 : p.height));
  out.u16(1);
  out.u16(uint32_t(bits));
  out.u32(0);
  out.u32(uint32_t(image));
  out.u32(0), out.u32(0), out.u32(0), out.u32(0);
  if (bits <= 8) {
    // The header's count of used colours is 0, which means a full table, so unused entries are
    // filled with black. Three colours at 4 bits still write 16 entries.
    for (size_t i = 0; i < (size_t(1) << bits); ++i) {
      int32_t rgb = i < colours.size() ? colours[i] : 0;
      out.u8(rgb & 0xFF), out.u8(rgb >> 8 & 0xFF), out.u8(rgb >> 16 & 0xFF), out.u8(0);
    }
  }
  // A positive height in the header means that the bottom row is stored first.
  for (int y = p.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < p.width; ++x) {
      int32_t px = p.pixels[size_t(y) * size_t(p.width) + size_t(x)];
      int32_t rgb = px == Picture::kNone ? none_rgb : px;
      if (bits == 24) {
        row[size_t(x) * 3] = uint8_t(rgb & 0xFF);
        row[size_t(x) * 3 + 1] = uint8_t(rgb >> 8 & 0xFF);
        row[size_t(x) * 3 + 2] = uint8_t(rgb >> 16 & 0xFF);
        continue;
      }
      uint32_t index = uint32_t(std::find(colours.begin(), colours.end(), rgb) - colours.begin());
      size_t bit = size_t(x) * size_t(bits);
      // The leftmost pixel takes the highest bits. At 4 bits, pixel 0 is shifted by 4 and pixel 1
      // by 0, so both share byte 0.
      row[bit / 8] |= uint8_t(index << (8 - bits - bit % 8));
    }
    out.v.insert(out.v.end(), row.begin(), row.end());
  }
}

// A set bit marks a transparent pixel. Row order and padding match those of a 1-bit image.
void write_mask(Bytes& out, const Picture& p) {
  size_t stride = row_stride(p.width, 1);
  for (int y = p.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < p.width; ++x)
      if (p.pixels[size_t(y) * size_t(p.width) + size_t(x)] == Picture::kNone)
        row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    out.v.insert(out.v.end(), row.begin(), row.end());
  }
}

}  // namespace

// Sizes and counts are checked before they are used to index the strings or reserve memory.
Picture read_xpm(std::string_view text) {
  std::vector<std::string> strings = xpm_strings(text);
  if (strings.empty()) fail("no XPM picture");
  std::vector<std::string> header = words(strings[0]);
  if (header.size() < 4) fail("XPM header needs width, height, colours and characters per pixel");
  Picture p;
  p.width = parse_int(header[0], "width");
  p.height = parse_int(header[1], "height");
  int ncolours = parse_int(header[2], "colour count");
  int cpp = parse_int(header[3], "characters per pixel");
  if (p.width < 1 || p.height < 1 || p.width > kMaxSide || p.height > kMaxSide) fail("picture size out of range");
  if (cpp < 1 || cpp > 4) fail("characters per pixel out of range");
  if (ncolours < 1 || ncolours > 65536) fail("colour count out of range");
  // The hotspot is optional, and XPMEXT in its place announces extensions instead. Coordinates
  // count from 0, so one equal to the width or height is already outside.
  if (header.size() >= 6 && header[4] != "XPMEXT") {
    p.hot_x = parse_int(header[4], "hotspot");
    p.hot_y = parse_int(header[5], "hotspot");
    if (p.hot_x >= p.width || p.hot_y >= p.height) fail("hotspot outside the picture");
  }
  // Strings beyond the last row are allowed and ignored. Passing this check makes the indexing
  // below valid.
  if (strings.size() < size_t(1 + ncolours + p.height)) fail("XPM picture has fewer lines than its header says");

  std::map<std::string, int32_t> palette;
  for (int i = 0; i < ncolours; ++i) {
    const std::string& line = strings[size_t(1 + i)];
    if (line.size() < size_t(cpp)) fail("colour line too short");
    // The key is cut by length and not split off as a word, because a blank can be a key
    // character.
    std::string key = line.substr(0, size_t(cpp));
    std::vector<std::string> w = words(line.substr(size_t(cpp)));
    // Keys and values: "c #RRGGBB", "m black", "s name"; the colour visual wins.
    std::string colour, fallback;
    for (size_t k = 0; k + 1 < w.size(); k += 2) {
      if (w[k] == "c") colour = w[k + 1];
      else if ((w[k] == "m" || w[k] == "g" || w[k] == "g4") && fallback.empty()) fallback = w[k + 1];
    }
    if (colour.empty()) colour = fallback;
    if (colour.empty()) fail("colour line without a colour: \"" + line + "\"");
    // emplace does not replace an existing key, so a repeated one is reported instead of silently
    // keeping the first colour.
    if (!palette.emplace(key, parse_colour(colour)).second) fail("colour '" + key + "' defined twice");
  }
  p.pixels.reserve(size_t(p.width) * size_t(p.height));
  for (int y = 0; y < p.height; ++y) {
    const std::string& row = strings[size_t(1 + ncolours + y)];
    if (row.size() != size_t(p.width) * size_t(cpp))
      fail("row " + std::to_string(y + 1) + " is not " + std::to_string(p.width) + " pixels wide");
    for (int x = 0; x < p.width; ++x) {
      // Pixels are cut at fixed steps of cpp characters; with two per pixel, pixel 3 is at offset
      // 6.
      auto it = palette.find(row.substr(size_t(x) * size_t(cpp), size_t(cpp)));
      if (it == palette.end()) fail("row " + std::to_string(y + 1) + " uses an undefined colour");
      p.pixels.push_back(it->second);
    }
  }
  return p;
}

// A bitmap has no mask, so transparent pixels become white.
std::vector<uint8_t> bitmap_resource(const Picture& picture) {
  Bytes out;
  write_dib(out, picture, 0xFFFFFF, false);
  return out.v;
}

// Transparent pixels are black in the colour rows and 1 in the AND mask, the pair that leaves the
// screen as it is. The mask must follow the rows directly, as the doubled height covers both.
std::vector<uint8_t> icon_resource(const Picture& picture) {
  Bytes out;
  write_dib(out, picture, 0x000000, true);
  write_mask(out, picture);
  return out.v;
}

// A cursor is the hotspot, x then y as WORDs, followed by the same bytes as an icon.
std::vector<uint8_t> cursor_resource(const Picture& picture) {
  Bytes out;
  out.u16(uint32_t(picture.hot_x));
  out.u16(uint32_t(picture.hot_y));
  std::vector<uint8_t> icon = icon_resource(picture);
  out.v.insert(out.v.end(), icon.begin(), icon.end());
  return out.v;
}

}  // namespace w16rc
