/*
 * Holds the field layout of the address table and converts a record between its three forms: the
 * NUL-terminated strings the windows use, the fixed-width image stored in the table, and the
 * upper-cased name key of the index. The field definitions are shared and changeable: the module's
 * start overwrites their names, and both the key expression and the layout check read them
 * afterwards. A table found to have the older layout can be carried over image by image into the
 * current one.
 */
#include "address_record.h"

#include <kvutil.h>
#include <w16/windows.h>

#include <cstring>
#include <string>

namespace addrbook {
namespace {

// The structure starts zeroed and the copy stops one byte short, so the name stays terminated.
DBFIELDDEF makeField(const char* name, int width) {
  DBFIELDDEF f{};
  std::strncpy(f.name, name, sizeof f.name - 1);
  f.type = 'C';
  f.width = BYTE(width);
  return f;
}

DBFIELDDEF g_fields[kFieldCount] = {
    makeField("MERGE", 1),    makeField("FNAME", 45),   makeField("LNAME", 45),   makeField("SALUT", 45),
    makeField("COMPANY", 45), makeField("TITLE", 45),   makeField("ADDRESS", 45), makeField("CITY", 45),
    makeField("STATE", 45),   makeField("ZIP", 45),     makeField("COUNTRY", 45), makeField("HmPHONE", 45),
    makeField("FAX", 45),     makeField("NOTE", 60),    makeField("WkPHONE", 45),
};

struct OldField {
  const char* name;
  size_t width;
  size_t old_offset;
  size_t new_offset;
};

// Widths are the old ones. Offsets agree up to CITY and then part: STATE, 3 wide, moves from 297
// to 316 because CITY grew from 26 to 45.
constexpr OldField kOldFields[] = {
    {"MERGE", 1, 0, 0},       {"FNAME", 45, 1, 1},       {"LNAME", 45, 46, 46},    {"SALUT", 45, 91, 91},
    {"COMPANY", 45, 136, 136}, {"TITLE", 45, 181, 181},   {"ADDRESS", 45, 226, 226}, {"CITY", 26, 271, 271},
    {"STATE", 3, 297, 316},   {"ZIP", 11, 300, 361},     {"COUNTRY", 45, 311, 406}, {"HmPHONE", 45, 356, 451},
    {"FAX", 45, 401, 496},    {"NOTE", 60, 446, 541},
};

bool sameName(const char* a, const char* b) { return lstrcmpi(a, b) == 0; }

// Stops at the first NUL and writes no padding itself, so the target must already be filled with
// blanks.
void copyPadded(char* to, size_t width, const char* from, size_t from_width) {
  for (size_t i = 0; i < from_width && i < width && from[i]; ++i) to[i] = from[i];
}

}  // namespace

DBFIELDDEF* fieldDefinitions() { return g_fields; }

// Rebuilt on each call because the field names can be replaced at start-up. The view points into
// one static string, so the next call may invalidate it.
std::string_view keyExpression() {
  static std::string text;
  char buffer[40];
  wsprintf(buffer, "%s + %s", g_fields[2].name, g_fields[1].name);
  text = buffer;
  return text;
}

// The mark is set to a blank, not left at NUL, since a blank is what stands for "not selected".
void clearRecord(ADDRRECORD& r) {
  std::memset(&r, 0, sizeof r);
  r.mark = ' ';
}

void recordToImage(const ADDRRECORD& r, Image& image) {
  image[0] = r.mark ? r.mark : ' ';
  for (int i = 0; i < kTextFields; ++i) {
    const TextField& f = kRecordFields[size_t(i)];
    _DBSTRCPY(image.data() + f.image_offset, 'L', int16_t(f.width), fieldText(r, i));
  }
}

void imageToRecord(const char* image, ADDRRECORD& r) {
  r.mark = image[0];
  for (int i = 0; i < kTextFields; ++i) {
    const TextField& f = kRecordFields[size_t(i)];
    char* text = fieldText(r, i);
    std::memcpy(text, image + f.image_offset, f.width);
    // Each member is one byte longer than its field, which leaves room for this NUL when the text
    // fills the whole width.
    text[f.width] = '\0';
    size_t n = strnlen(text, f.width);
    while (n > 0 && text[n - 1] == ' ') --n;
    text[n] = '\0';
  }
}

// For Ann Lee the key is "LEE", 42 blanks, "ANN" and 42 blanks. NULs in the image become blanks,
// so both ways of padding a name give the same key.
Key imageKey(const char* image) {
  Key key{};
  std::memcpy(key.data(), image + 46, kNameWidth);
  std::memcpy(key.data() + kNameWidth, image + 1, kNameWidth);
  for (size_t i = 0; i < kKeyBytes; ++i) {
    if (key[i] == '\0') key[i] = ' ';
    key[i] = char(_UTTOUPPER(BYTE(key[i])));
  }
  key[kKeyBytes] = '\0';
  return key;
}

// A NUL or a selection mark makes the image count as not blank.
bool imageBlank(const char* image) {
  for (size_t i = 0; i < kImageBytes; ++i)
    if (image[i] != ' ') return false;
  return true;
}

void convertOldImage(const char* old_image, Image& image) {
  // The blanks supply WkPHONE, which the old layout lacks, and the tails of the fields that became
  // wider.
  image.fill(' ');
  for (const OldField& f : kOldFields)
    copyPadded(image.data() + f.new_offset, f.width, old_image + f.old_offset, f.width);
}

// The image length, field count, types, widths and names must all agree, in order; a single
// difference makes the table Foreign.
Layout tableLayout(std::span<const DBFIELDDEF> fields, WORD image_length) {
  auto matches = [&](auto&& name_of, auto&& width_of, size_t count) {
    if (fields.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
      if (fields[i].type != 'C' || fields[i].width != width_of(i) || !sameName(fields[i].name, name_of(i)))
        return false;
    }
    return true;
  };
  if (image_length == kImageBytes &&
      matches([](size_t i) { return g_fields[i].name; }, [](size_t i) { return g_fields[i].width; },
              kFieldCount))
    return Layout::Current;
  if (image_length == kOldImageBytes &&
      matches([](size_t i) { return kOldFields[i].name; }, [](size_t i) { return kOldFields[i].width; },
              std::size(kOldFields)))
    return Layout::Old;
  return Layout::Foreign;
}

}  // namespace addrbook
