// The records that describe a control strip to the "buttonStrip" window class.
#pragma once

#include <w16/wintypes.h>

// Kinds of strip items.
#define STRIP_PICTURE 0
#define STRIP_GAP 1
#define STRIP_LATCH_PICTURE 2
#define STRIP_COMBO 3
#define STRIP_PUSH 4
#define STRIP_TEXT 5

// Commands sent to a strip as WM_COMMAND (item id, MAKELONG(value, command)).
#define STRIP_ENABLE 5024

struct StripItem {
  DWORD style;
  WORD kind;
  WORD id;
  WORD picture[3];  // normal, pressed (latched), disabled
  WORD enabled;
  WORD width;   // dialog units
  WORD height;  // dialog units
  LPSTR text;
};

struct StripCreateRecord {
  WORD count;
  StripItem* items;
  HINSTANCE picture_instance;  // 0: the symbol library
};
