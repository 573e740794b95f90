// Raw input from the host becomes mouse and keyboard messages here.
#pragma once

#include <w16/winuser.h>

namespace w16::user {

// A host event. Mouse positions are screen pixels; a button is 1 (left), 2 (right) or
// 3 (middle), 0 for a move. Keys carry a virtual key and scan code.
struct RawInput {
  enum Kind { Mouse, Key, Char } kind = Mouse;
  int x = 0, y = 0;
  int button = 0;
  bool down = false;
  bool no_double = false;  // this press never completes a double click
  UINT vk = 0;
  UINT scan = 0;
  bool extended = false;
  bool text_follows = false;  // the host sends this key's character itself
  uint8_t ch = 0;             // Char: a Windows-1252 character for the focus window
  DWORD time = 0;
};

void push_input(const RawInput& in);
// Turns the oldest host event into a message in the queue; false when there was none.
bool cook_input();
bool input_pending();

// The key state as of the last message taken from the queue (GetKeyState), and as the
// keyboard has it now (GetAsyncKeyState).
void note_message_taken(const MSG& msg);
bool key_down_now(UINT vk);
// The virtual key pressed last (its first press, not a repeat), as cooked from the input.
UINT last_key_pressed();
POINT cursor_pos();
void set_cursor_pos(int x, int y);
// The character TranslateMessage makes for a key in a keyboard state; -1 for none.
int translate_key(UINT vk, const BYTE* state);
void cancel_double_click();
// The key that types a character on the US layout (with Shift or not); false for none.
bool key_for_char(uint8_t ch, UINT* vk, bool* shift);
// The PC keyboard scan code of a virtual key, and whether it is an extended key.
UINT scan_code_for(UINT vk, bool* extended);

}  // namespace w16::user
