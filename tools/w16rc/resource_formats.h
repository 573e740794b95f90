// The Windows 3.x binary forms of menus, dialogs, accelerator tables and string tables,
// made from their parsed scripts. All fields are little-endian; strings end with a NUL
// unless the layout says otherwise.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace w16rc {

// MENU:
//   WORD version 0, WORD header size 0, then the items of the bar.
//   A popup:  WORD flags (MF_POPUP | options), text; then its own items.
//   An item:  WORD flags (options), WORD command id, text. A separator is flags 0, id 0
//             and an empty text.
//   The last item of each level carries MF_END.
enum MenuFlag : uint16_t {
  kMfGrayed = 0x0001,
  kMfDisabled = 0x0002,  // INACTIVE
  kMfChecked = 0x0008,
  kMfPopup = 0x0010,
  kMfMenuBarBreak = 0x0020,
  kMfMenuBreak = 0x0040,
  kMfEnd = 0x0080,
  kMfHelp = 0x4000,
};

struct MenuItem {
  std::string text;
  uint16_t flags = 0;  // options only; kMfPopup and kMfEnd are added on output
  uint16_t id = 0;
  bool popup = false;
  std::vector<MenuItem> items;  // of a popup
};

std::vector<uint8_t> menu_template(const std::vector<MenuItem>& bar);

// DIALOG:
//   DWORD style, BYTE item count, WORD x, y, cx, cy,
//   menu (a name, 0xFF and a WORD id, or an empty string), class (a name, or an empty
//   string for the dialog class), caption, and with DS_SETFONT a WORD point size and
//   the face name. Then each item:
//   WORD x, y, cx, cy, WORD id, DWORD style, class (one byte 0x80 button, 0x81 edit,
//   0x82 static, 0x83 list box, 0x84 scroll bar, 0x85 combo box, or a name), text (a
//   string, or 0xFF and a WORD resource id), BYTE count of extra bytes (0).
struct NameOrId {
  std::string name;
  uint16_t id = 0;
  bool is_id = false;
  bool empty() const { return !is_id && name.empty(); }
};

struct DialogItem {
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint16_t id = 0;
  uint32_t style = 0;
  uint8_t class_byte = 0;  // 0 when class_name is used
  std::string class_name;
  NameOrId text;
};

struct Dialog {
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  NameOrId menu;
  std::string class_name;
  std::string caption;
  uint16_t point_size = 0;
  std::string face;
  std::vector<DialogItem> items;
};

constexpr uint32_t kDsSetFont = 0x40;

std::vector<uint8_t> dialog_template(const Dialog& dialog);

// ACCELERATORS: 5-byte entries, BYTE flags, WORD key, WORD command id; the last entry's
// flags carry 0x80.
enum AccelFlag : uint8_t {
  kFVirtKey = 0x01,
  kFNoInvert = 0x02,
  kFShift = 0x04,
  kFControl = 0x08,
  kFAlt = 0x10,
  kFEnd = 0x80,
};

struct Accelerator {
  uint8_t flags = 0;
  uint16_t key = 0;
  uint16_t id = 0;
};

std::vector<uint8_t> accelerator_table(const std::vector<Accelerator>& entries);

// STRINGTABLE: string id n lives in block n / 16 + 1 (the block's resource id) at place
// n % 16; a block holds 16 strings, each a length BYTE and that many characters, no NUL;
// absent strings have length 0.
std::map<uint16_t, std::vector<uint8_t>> string_blocks(const std::map<uint16_t, std::string>& strings);

}  // namespace w16rc
