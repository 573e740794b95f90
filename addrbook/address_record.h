// The address record as the windows use it, the table's field layout, and the conversions
// between the record, its 646-byte image in Address.DBF and its 90-byte index key.
//
// Address.DBF, 15 character fields (image offsets; the file record has the deletion byte
// first, so each is one higher there):
//
//   field    width offset        field    width offset
//   MERGE    1     0             ZIP      45    361
//   FNAME    45    1             COUNTRY  45    406
//   LNAME    45    46            HmPHONE  45    451
//   SALUT    45    91            FAX      45    496
//   COMPANY  45    136           NOTE     60    541
//   TITLE    45    181           WkPHONE  45    601
//   ADDRESS  45    226
//   CITY     45    271           image 646 bytes, record 647
//   STATE    45    316
//
// The older layout had 14 fields and a 506-byte image: no WkPHONE, and CITY 26 at 271,
// STATE 3 at 297, ZIP 11 at 300, COUNTRY at 311, HmPHONE at 356, FAX at 401, NOTE at 446.
#pragma once

#include <kvdbw.h>

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace addrbook {

constexpr int kFieldCount = 15;
constexpr int kTextFields = 14;  // every field but MERGE
constexpr size_t kImageBytes = 646;
constexpr size_t kOldImageBytes = 506;
constexpr size_t kKeyBytes = 90;
constexpr size_t kNameWidth = 45;
constexpr char kSelectedMark = '+';

struct ADDRRECORD {
  char mark;  // '+' selected for printing and merging, ' ' not
  char fname[46];
  char lname[46];
  char salut[46];
  char company[46];
  char title[46];
  char address[46];
  char city[46];
  char state[46];
  char zip[46];
  char country[46];
  char hmphone[46];
  char fax[46];
  char note[61];
  char wkphone[46];
};

// Text field i of the record (0 FNAME ... 13 WkPHONE, the record's order), its image
// offset, width and default name.
struct TextField {
  size_t member;  // offset into ADDRRECORD
  size_t image_offset;
  size_t width;
};

constexpr std::array<TextField, kTextFields> kRecordFields = {{
    {offsetof(ADDRRECORD, fname), 1, 45},     {offsetof(ADDRRECORD, lname), 46, 45},
    {offsetof(ADDRRECORD, salut), 91, 45},    {offsetof(ADDRRECORD, company), 136, 45},
    {offsetof(ADDRRECORD, title), 181, 45},   {offsetof(ADDRRECORD, address), 226, 45},
    {offsetof(ADDRRECORD, city), 271, 45},    {offsetof(ADDRRECORD, state), 316, 45},
    {offsetof(ADDRRECORD, zip), 361, 45},     {offsetof(ADDRRECORD, country), 406, 45},
    {offsetof(ADDRRECORD, hmphone), 451, 45}, {offsetof(ADDRRECORD, fax), 496, 45},
    {offsetof(ADDRRECORD, note), 541, 60},    {offsetof(ADDRRECORD, wkphone), 601, 45},
}};

inline char* fieldText(ADDRRECORD& r, int i) { return reinterpret_cast<char*>(&r) + kRecordFields[size_t(i)].member; }
inline const char* fieldText(const ADDRRECORD& r, int i) {
  return reinterpret_cast<const char*>(&r) + kRecordFields[size_t(i)].member;
}

// The 15 field definitions of Address.DBF; the names are replaced by the module's strings
// when it starts (they are the same names).
DBFIELDDEF* fieldDefinitions();
// The index expression text, "LNAME + FNAME" from the field names.
std::string_view keyExpression();

using Image = std::array<char, kImageBytes>;
using Key = std::array<char, kKeyBytes + 1>;  // NUL-terminated

void clearRecord(ADDRRECORD& r);
// Left-aligned and blank-filled fields, cut at their widths; MERGE takes the mark.
void recordToImage(const ADDRRECORD& r, Image& image);
// Each field at its width, trailing blanks removed.
void imageToRecord(const char* image, ADDRRECORD& r);
// LNAME then FNAME, each blank-filled to 45, all 90 characters upper-cased.
Key imageKey(const char* image);
// Every byte of the image (MERGE included) is a blank.
bool imageBlank(const char* image);
// A 506-byte old-layout image carried into the current layout; WkPHONE blank.
void convertOldImage(const char* old_image, Image& image);

enum class Layout { Current, Old, Foreign };
// Which layout a table's header describes: the current 15 fields (names compared without
// regard to case), the older 14, or anything else.
Layout tableLayout(std::span<const DBFIELDDEF> fields, WORD image_length);

}  // namespace addrbook
