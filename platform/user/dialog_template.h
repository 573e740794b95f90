// Dialog templates in the Windows 3.x RT_DIALOG format, read field by field.
#pragma once

#include <w16/windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace w16::user {

struct DialogItemTemplate {
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  WORD id = 0;
  DWORD style = 0;
  std::string class_name;            // the predefined classes by name
  std::string text;
  bool text_is_id = false;           // an ICON control names its icon by number
  WORD text_id = 0;
};

struct DialogTemplate {
  DWORD style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string menu;                  // empty with menu_id 0 for none
  WORD menu_id = 0;
  std::string class_name;            // empty: the dialog class
  std::string caption;
  WORD points = 0;                   // DS_SETFONT
  std::string face;
  std::vector<DialogItemTemplate> items;

  // Adds a visible child control, for templates that the layer builds in code.
  void add_item(const char* class_name, int id, DWORD style, int x, int y, int cx, int cy,
                const char* text);
};

// False when the bytes end early or hold an unknown predefined class.
bool parse_dialog_template(std::span<const uint8_t> bytes, DialogTemplate& out);

}  // namespace w16::user
