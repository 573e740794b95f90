// Cursors: the standard pictures, created ones, and the one on screen.
#pragma once

#include <w16/winuser.h>

#include <cstdint>

// Visible outside the library: the hosts' tests read cursor pictures.
#pragma GCC visibility push(default)

namespace w16::user {

struct CursorImage {
  int hot_x = 0, hot_y = 0;
  uint8_t and_mask[128] = {};  // 32x32, one bit a pixel, rows of 4 bytes
  uint8_t xor_mask[128] = {};
};

const CursorImage* cursor_image(HCURSOR cursor);
HCURSOR current_cursor();
int cursor_show_count();

}  // namespace w16::user

#pragma GCC visibility pop
