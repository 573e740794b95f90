// The control strip "buttonStrip": a bar of picture buttons, gaps, combo boxes, push
// buttons and texts built from the creator's table. The strip lays its items out, draws
// its picture buttons itself and passes their notifications on to its parent.
#include "core/library_state.h"
#include "strip/strip_class.h"
#include "strip/strip_locked_block.h"

#include <kvutil.h>
#include <w16/windows.h>

namespace kvutil {

namespace {

// One item's state, in the strip's movable block.
struct ItemState {
  // 0 plain picture button, 1 gap, 2 framed picture button, 3 combo box, 4 push button, 5 text.
  // Any other kind takes up space like a gap.
  WORD kind;
  WORD enabled;
  WORD id;
  // 0 for a gap, an unknown kind or a control that could not be created, so it is tested before
  // use.
  HWND control;
  // The first picture stands in when another cannot be loaded. A plain button uses the second for
  // pressed and the third for disabled; a framed one goes by choose_glyph().
  WORD picture[3];
  WORD pressed;
  WORD latch;  // 0 off, 1 on, 2 indeterminate
  DWORD style;
  // In pixels, as are y and height: create_strip() converts the table's dialog units once.
  int16_t width;
  int16_t y;
  int16_t height;
  int16_t picture_width;
  int16_t picture_height;
  // 0 means that the pictures come from the symbol library; see picture_source().
  HINSTANCE picture_instance;
  // Set between the combo box's focus notifications; STRIP_CLOSEDROPDOWN uses it to find the list
  // to close.
  WORD combo_focus;
};

// The window words: the item count and the state block.
constexpr int kCountWord = 0;
// Both constants are byte offsets of 16-bit words, which together fill the class's four extra
// window bytes.
constexpr int kBlockWord = 2;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);

constexpr int kFrameNormal = 1250;
constexpr int kFrameLatched = 1251;
constexpr int kFramePressed = 1252;
constexpr int kGlyphCell = 1060;

StripMetrics g_metrics;

// The one strip combo box whose edit field is subclassed while it has the focus.
struct EditSubclass {
  HWND strip = 0;
  HWND combo = 0;
  HWND edit = 0;
  WNDPROC old_proc = nullptr;
  bool confirmed = true;  // the last input was not a key, or was Enter
  bool typed = false;     // the field's text was typed since the list last chose an entry
  bool entering = false;  // the selection change being sent is the Enter key's
};
EditSubclass g_subclass;
// While it is above 0, messages the combo box sends to its edit field in answer to the key do not
// set confirmed back. A count rather than a flag, since key messages can nest.
int g_key_depth = 0;  // inside a key message of the subclassed edit field

// A horizontal dialog unit is a quarter of this base and a vertical one an eighth of the other,
// hence the divisions by 4 and 8 further down.
int horizontal_base() { return LOWORD(g_library.dialog_base_units); }
int vertical_base() { return HIWORD(g_library.dialog_base_units); }

HGLOBAL block_of(HWND strip) { return HGLOBAL(GetWindowWord(strip, kBlockWord)); }
int count_of(HWND strip) { return GetWindowWord(strip, kCountWord); }

// The item with the id; the first item when none has it; -1 on a strip with no items.
int find_item(const ItemState* items, int count, WORD id) {
  if (count <= 0) return -1;
  for (int i = 0; i < count; ++i) {
    if (items[i].id == id) return i;
  }
  return 0;
}

// The item whose control sent a notification; -1 when it is none of the strip's.
int find_control(const ItemState* items, int count, HWND control) {
  for (int i = 0; i < count; ++i) {
    if (items[i].control == control) return i;
  }
  return -1;
}

HINSTANCE picture_source(HINSTANCE instance) {
  return instance ? instance : g_library.symbol_library;
}

// Gives 0 for picture number 0 or without a source. The caller owns the bitmap and deletes it.
HBITMAP load_picture(HINSTANCE instance, WORD number) {
  HINSTANCE from = picture_source(instance);
  if (!from || !number) return 0;
  return LoadBitmap(from, MAKEINTRESOURCE(number));
}

bool bitmap_size(HBITMAP bitmap, int& width, int& height) {
  BITMAP info{};
  // On failure width and height keep their values, so callers set them to 0 beforehand.
  if (!bitmap || !GetObject(bitmap, sizeof info, &info)) return false;
  width = info.bmWidth;
  height = info.bmHeight;
  return true;
}

// Copies a whole bitmap onto a rectangle of the device context.
void stretch_bitmap(HDC dc, HBITMAP bitmap, int x, int y, int width, int height, DWORD rop) {
  int source_width = 0;
  int source_height = 0;
  if (!bitmap_size(bitmap, source_width, source_height)) return;
  HDC memory = CreateCompatibleDC(dc);
  if (!memory) return;
  HGDIOBJ old = SelectObject(memory, bitmap);
  StretchBlt(dc, x, y, width, height, memory, 0, 0, source_width, source_height, rop);
  // The bitmap must leave the memory context before the caller deletes it: a selected bitmap
  // cannot be deleted.
  SelectObject(memory, old);
  DeleteDC(memory);
}

void draw_plain_picture(HDC dc, const ItemState& item, const RECT& client) {
  // Disabled goes before pressed. The state's picture may be missing, in which case the normal one
  // is drawn.
  const int which = !item.enabled ? 2 : item.pressed ? 1 : 0;
  HBITMAP bitmap = load_picture(item.picture_instance, item.picture[which]);
  if (!bitmap) bitmap = load_picture(item.picture_instance, item.picture[0]);
  if (!bitmap) return;
  stretch_bitmap(dc, bitmap, 0, 0, client.right, client.bottom, SRCCOPY);
  DeleteObject(bitmap);
}

// Draws the frame first and the glyph over it, since the frame covers the whole button.
void draw_framed_picture(HDC dc, const ItemState& item, const RECT& client, bool with_frame) {
  if (with_frame && g_library.symbol_library) {
    // Pressed goes before latched; an indeterminate item (latch 2) keeps the normal frame.
    const int frame = item.pressed ? kFramePressed : item.latch == 1 ? kFrameLatched : kFrameNormal;
    HBITMAP bitmap = LoadBitmap(g_library.symbol_library, MAKEINTRESOURCE(frame));
    if (bitmap) {
      stretch_bitmap(dc, bitmap, 0, 0, client.right, client.bottom, SRCCOPY);
      DeleteObject(bitmap);
    }
  }
  const GlyphChoice glyph =
      choose_glyph(g_library.display_class, item.enabled != 0, item.pressed != 0, item.latch,
                   item.picture[1] != 0, item.picture[2] != 0);
  HBITMAP bitmap = load_picture(item.picture_instance, item.picture[glyph.picture]);
  if (!bitmap) bitmap = load_picture(item.picture_instance, item.picture[0]);
  if (!bitmap) return;
  // The glyph moves down and right with the button: a glyph placed at 4,4 is drawn at 6,6 while
  // pressed and at 5,5 while latched on.
  const int shift = item.pressed ? 2 : item.latch == 1 ? 1 : 0;
  // Copying a monochrome bitmap to a colour context paints its 0 bits in the text colour and its 1
  // bits in the background colour, so the colours must be set before the copy.
  const COLORREF old_text = SetTextColor(dc, glyph.text);
  const COLORREF old_back = SetBkColor(dc, glyph.background);
  stretch_bitmap(dc, bitmap, g_metrics.glyph_x + shift, g_metrics.glyph_y + shift,
                 g_metrics.glyph_width, g_metrics.glyph_height, SRCCOPY);
  SetTextColor(dc, old_text);
  SetBkColor(dc, old_back);
  DeleteObject(bitmap);
}

// Paints straight onto the control instead of waiting for a paint message, so a change of state
// shows at once. Kinds that Windows draws are left alone.
void draw_item(const ItemState& item, bool with_frame) {
  if (!item.control || (item.kind != 0 && item.kind != 2)) return;
  HDC dc = GetDC(item.control);
  if (!dc) return;
  RECT client;
  GetClientRect(item.control, &client);
  if (item.kind == 0) {
    draw_plain_picture(dc, item, client);
  } else {
    draw_framed_picture(dc, item, client, with_frame);
  }
  ReleaseDC(item.control, dc);
}

// Works on a copy of the item and records the picture's size there; create_strip() stores it.
// Controls start with no size and get their place in layout().
HWND create_item_control(HWND strip, ItemState& item, const StripItem& from) {
  const HINSTANCE instance = HINSTANCE(GetWindowWord(strip, GWW_HINSTANCE));
  const DWORD style = from.style | WS_CHILD | WS_VISIBLE;
  const HMENU id = HMENU(from.id);
  switch (from.kind) {
    case 0:
    case 2: {
      HBITMAP picture = load_picture(item.picture_instance, item.picture[0]);
      int width = 0;
      int height = 0;
      if (bitmap_size(picture, width, height)) {
        item.picture_width = int16_t(width);
        item.picture_height = int16_t(height);
      }
      if (picture) DeleteObject(picture);
      // With BS_USERBUTTON the button leaves its drawing to its parent and sends BN_PAINT,
      // BN_HILITE and BN_UNHILITE, which item_notification() handles.
      return CreateWindow("button", "", style | BS_USERBUTTON, 0, 0, 0, 0, strip, id, instance,
                          nullptr);
    }
    case 3: {
      HWND combo = CreateWindow("comboBox", "", style, 0, 0, 0, 0, strip, id, instance, nullptr);
      if (combo) SendMessage(combo, WM_SETFONT, WPARAM(GetStockObject(SYSTEM_FIXED_FONT)), 0);
      return combo;
    }
    case 4:
    case 5: {
      HWND control = CreateWindow(from.kind == 4 ? "button" : "static", from.text ? from.text : "",
                                  style, 0, 0, 0, 0, strip, id, instance, nullptr);
      const HFONT font =
          g_library.strip_font ? g_library.strip_font : HFONT(GetStockObject(ANSI_VAR_FONT));
      if (control) SendMessage(control, WM_SETFONT, WPARAM(font), 0);
      return control;
    }
    default:
      return 0;  // a gap, or a kind the strip does not know: space only
  }
}

// Without a record or items the strip is valid but empty, with both window words 0. False, when
// there is no memory for the block, makes WM_CREATE fail.
bool create_strip(HWND strip, const StripCreateRecord* record) {
  const int count = record && record->items ? record->count : 0;
  HGLOBAL block = 0;
  if (count > 0) {
    block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(count) * sizeof(ItemState));
    if (!block) return false;
  }
  // Both words are set before the first control is made, because controls can notify the strip
  // while they are being created and the handlers look the block up here.
  SetWindowWord(strip, kCountWord, WORD(count));
  SetWindowWord(strip, kBlockWord, WORD(block));
  if (!count) return true;
  const int h = g_metrics.height;
  for (int i = 0; i < count; ++i) {
    const StripItem& from = record->items[i];
    {
      LockedBlock<ItemState> items(block);
      ItemState& item = items[i];
      item.kind = from.kind;
      item.enabled = from.enabled ? 1 : 0;
      item.id = from.id;
      for (int p = 0; p < 3; ++p) item.picture[p] = from.picture[p];
      item.style = from.style;
      // With a horizontal base of 8, a width of 20 units becomes 20 * 8 / 4 = 40 pixels; with a
      // vertical base of 16, a height of 12 units becomes 24.
      item.width = int16_t(unsigned(from.width) * unsigned(horizontal_base()) / 4u);
      item.height = int16_t(unsigned(from.height) * unsigned(vertical_base()) / 8u);
      // A combo box's height includes its drop-down list, so it is centred by a closed height of
      // 11 units instead. With a vertical base of 16 and a strip height of 28 that is (28 - 22) /
      // 2 = 3; a button 24 high gets 2.
      item.y = from.kind == 3 ? int16_t(unsigned(h - vertical_base() * 11 / 8) / 2u)
                              : int16_t((h - item.height) / 2);
      item.picture_instance = record->picture_instance;
    }
    // The item's control is made with the block unlocked: it sends its parent messages.
    ItemState item_copy;
    {
      LockedBlock<ItemState> items(block);
      item_copy = items[i];
    }
    HWND control = create_item_control(strip, item_copy, from);
    LockedBlock<ItemState> items(block);
    // The copy goes back because create_item_control() has put the picture's size into it; the
    // control is set afterwards, as the copy does not have it.
    items[i] = item_copy;
    items[i].control = control;
    if (control && !from.enabled) EnableWindow(control, FALSE);
  }
  return true;
}

// Places the items from left to right in table order, with half a base unit as left margin. There
// is no wrapping: items past the right edge are simply cut off.
void layout(HWND strip) {
  LockedBlock<ItemState> items(block_of(strip));
  if (!items) return;
  const int count = count_of(strip);
  int x = horizontal_base() / 2;
  for (int i = 0; i < count; ++i) {
    const ItemState item = items[i];
    // An open list is a window of its own and would stay behind when its combo box moves.
    if (item.kind == 3 && item.control) SendMessage(item.control, CB_SHOWDROPDOWN, FALSE, 0);
    if (item.kind != 1 && item.control) {
      // Moved without repainting; the class has CS_HREDRAW and CS_VREDRAW, so a change of size
      // invalidates the whole strip anyway.
      MoveWindow(item.control, x, item.y, item.width, item.height, FALSE);
    }
    // Added for gaps and missing controls too, so the items after them keep their places.
    x += item.width;
  }
}

void end_edit_subclass() {
  // The window may already be gone, and its handle must then not be touched; the state is reset in
  // any case.
  if (g_subclass.edit && g_subclass.old_proc && IsWindow(g_subclass.edit)) {
    SetWindowLongPtr(g_subclass.edit, GWL_WNDPROC, LONG_PTR(g_subclass.old_proc));
  }
  g_subclass = EditSubclass{};
}

// Runs with the strip's block locked by the caller. What is passed on keeps the original lParam,
// so the parent sees the combo box's own handle and code under the item's id.
void combo_notification(HWND strip, ItemState* items, int index, WORD code, LPARAM lParam) {
  ItemState& item = items[index];
  HWND parent = GetParent(strip);
  switch (code) {
    case CBN_SETFOCUS: {
      // There is a single record, so a field still subclassed gets its own procedure back before
      // the next one takes the record over.
      if (g_subclass.edit) end_edit_subclass();
      HWND edit = GetFocus();
      // In a combo box with an edit field the focus lies on that child. One without it holds the
      // focus itself, and nothing is subclassed.
      if (edit && edit != item.control && IsChild(item.control, edit)) {
        g_subclass.strip = strip;
        g_subclass.combo = item.control;
        g_subclass.edit = edit;
        // Kept before the new procedure goes in, since that procedure reads it from the record for
        // each message.
        g_subclass.old_proc = WNDPROC(GetWindowLongPtr(edit, GWL_WNDPROC));
        g_subclass.confirmed = true;
        SetWindowLongPtr(edit, GWL_WNDPROC, LONG_PTR(&EDITSUBCLASSWNDPROC));
      }
      item.combo_focus = 1;
      SendMessage(parent, WM_COMMAND, item.id, lParam);
      break;
    }
    case CBN_KILLFOCUS:
      SendMessage(item.control, CB_SHOWDROPDOWN, FALSE, 0);
      // The record may belong to another combo box by now, whose subclass must stay.
      if (g_subclass.combo == item.control) end_edit_subclass();
      item.combo_focus = 0;
      break;
    case CBN_DROPDOWN:
      SendMessage(parent, WM_COMMAND, item.id, lParam);
      break;
    case CBN_SELCHANGE: {
      // Moving through the list with the arrow keys is not a choice yet: the parent hears nothing
      // until Enter or a click.
      if (!g_subclass.confirmed) {
        g_subclass.typed = false;  // a key moved the list: the field shows its entry
        break;
      }
      // Enter after typing confirms the typed text: an entry the list still holds from
      // before must not replace it.
      const bool keep_typed = g_subclass.entering && g_subclass.typed;
      g_subclass.typed = false;
      // With "12" selected in the list and "14" typed, Enter arrives with both flags set: CB_ERR
      // skips the copying and "14" stays in the field.
      const LRESULT selected = keep_typed ? CB_ERR : SendMessage(item.control, CB_GETCURSEL, 0, 0);
      if (selected != CB_ERR) {
        char text[256];
        const LRESULT length = SendMessage(item.control, CB_GETLBTEXTLEN, WPARAM(selected), 0);
        // Leaves room for the NUL, so entries of up to 255 characters are copied; a longer one
        // leaves the field as it is.
        if (length >= 0 && length < LRESULT(sizeof text)) {
          SendMessage(item.control, CB_GETLBTEXT, WPARAM(selected), LPARAM(text));
          SetWindowText(item.control, text);
        }
      }
      // Sent after the field has its final text, so the parent can read the choice from it. Moving
      // the focus then brings CBN_KILLFOCUS, which ends the subclass.
      SendMessage(parent, WM_COMMAND, item.id, lParam);
      SetFocus(parent);
      break;
    }
    default:
      break;
  }
}

// The low word of lParam is the control that sent the notification, the high word its code. Combo
// boxes are dealt with under the lock; buttons continue with a copy of their item.
LRESULT item_notification(HWND strip, LPARAM lParam) {
  HGLOBAL block = block_of(strip);
  const int count = count_of(strip);
  ItemState item;
  {
    LockedBlock<ItemState> items(block);
    if (!items) return 0;
    const int index = find_control(items.get(), count, HWND(LOWORD(lParam)));
    if (index < 0) return 0;
    if (items[index].kind == 3) {
      combo_notification(strip, items.get(), index, HIWORD(lParam), lParam);
      return 0;
    }
    item = items[index];
  }
  const WORD code = HIWORD(lParam);
  if (item.kind != 0 && item.kind != 2 && item.kind != 4) return 0;
  switch (code) {
    case BN_CLICKED:
      if (item.enabled) {
        HWND parent = GetParent(strip);
        // Posted, so the button can finish handling its click before the parent acts on it.
        PostMessage(parent, WM_COMMAND, item.id, lParam);
        SetFocus(parent);
      }
      break;
    case BN_PAINT:
      draw_item(item, true);
      break;
    case BN_HILITE:
    case BN_UNHILITE: {
      // The pressed state must go into the block and not just the copy, or the next BN_PAINT would
      // draw the old state.
      LockedBlock<ItemState> items(block);
      const int index = find_control(items.get(), count, item.control);
      if (index < 0) break;
      items[index].pressed = code == BN_HILITE ? 1 : 0;
      draw_item(items[index], true);
      break;
    }
    default:
      break;
  }
  return 0;
}

// Runs a command sent to the strip: id names the item, value is the command's argument. The two
// commands that close lists ignore both and do without a matching item.
LRESULT strip_command(HWND strip, WORD id, WORD value, WORD command) {
  const int count = count_of(strip);
  LockedBlock<ItemState> items(block_of(strip));
  if (command == STRIP_CLOSEDROPDOWNS) {
    for (int i = 0; items && i < count; ++i) {
      if (items[i].kind == 3 && items[i].control)
        SendMessage(items[i].control, CB_SHOWDROPDOWN, FALSE, 0);
    }
    return 1;
  }
  if (command == STRIP_CLOSEDROPDOWN) {
    for (int i = 0; items && i < count; ++i) {
      // Leaves the lists of combo boxes without the focus alone, unlike STRIP_CLOSEDROPDOWNS.
      if (items[i].kind == 3 && items[i].combo_focus && items[i].control)
        SendMessage(items[i].control, CB_SHOWDROPDOWN, FALSE, 0);
    }
    return 0;
  }
  if (!items) return 0;
  // With an id that no item has, the command acts on the first item; index is negative just for an
  // empty strip.
  const int index = find_item(items.get(), count, id);
  if (index < 0) return 0;
  ItemState& item = items[index];
  switch (command) {
    case STRIP_ENABLE: {
      const WORD enabled = value ? 1 : 0;
      // Nothing to do for an unchanged state, which spares a repaint when a parent sends the same
      // state repeatedly.
      if (item.enabled == enabled) return 0;
      item.enabled = enabled;
      if (!item.control) return 0;
      EnableWindow(item.control, enabled);
      if (item.kind == 0 || item.kind == 2) {
        draw_item(item, true);
      } else if (item.kind == 3 || item.kind == 5) {
        // The first child, such as a combo box's edit field, is a window of its own and does not
        // become disabled with its parent window.
        if (HWND child = GetWindow(item.control, GW_CHILD)) EnableWindow(child, enabled);
        InvalidateRect(item.control, nullptr, TRUE);
        UpdateWindow(item.control);
      }
      return 0;
    }
    case STRIP_LATCH:
      // Accepts 0, 1 and 2. Kinds without a picture store the value too, but draw_item() shows
      // nothing for them.
      if (item.latch == value || value > 2) return 0;
      item.latch = value;
      draw_item(item, true);
      return 0;
    case STRIP_GETWINDOW:
      return LRESULT(item.control);
    default:
      return 0;
  }
}

// Commands and control notifications share the high word of lParam, and this list tells them
// apart. A command added to strip_command() must be added here, or it is taken for a notification.
bool is_strip_command(WORD command) {
  return command == STRIP_CLOSEDROPDOWNS || command == STRIP_CLOSEDROPDOWN ||
         command == STRIP_ENABLE || command == STRIP_LATCH || command == STRIP_GETWINDOW;
}

void destroy_strip(HWND strip) {
  HWND focus = GetFocus();
  // Comes first: the combo box losing the focus still notifies the strip, and its handler needs
  // the block that is freed below.
  if (focus && (focus == strip || IsChild(strip, focus))) SetFocus(0);
  if (g_subclass.strip == strip) end_edit_subclass();
  HGLOBAL block = block_of(strip);
  if (block) GlobalFree(block);
  // Child windows are destroyed after the strip's WM_DESTROY and may still notify it; with both
  // words 0 the handlers find no block and return.
  SetWindowWord(strip, kBlockWord, 0);
  SetWindowWord(strip, kCountWord, 0);
}

}  // namespace

GlyphChoice choose_glyph(int display_class, bool enabled, bool pressed, int latch,
                         bool has_picture2, bool has_picture3) {
  GlyphChoice choice{0, kBlack, kWhite};
  // A pressed button shows its first picture whatever its latch or other pictures; only the
  // background depends on the display class.
  if (pressed) {
    if (display_class == 0) choice.background = GetSysColor(COLOR_BTNFACE);
    return choice;
  }
  // A latch state without a picture of its own falls back to the first picture.
  const int by_latch = latch == 2 && has_picture3 ? 2 : latch == 1 && has_picture2 ? 1 : 0;
  if (display_class == 3 || enabled) {
    choice.picture = by_latch;
  } else if (display_class == 0) {
    // Class 0 shows a disabled item through the shadow colour set below, so the picture need not
    // change.
    choice.picture = 0;
  } else {
    // The third picture serves for disabled here. With just a second one, an item latched on keeps
    // it: disabled, latch 1 and no third picture give picture 1.
    choice.picture = has_picture3 ? 2 : latch == 1 && has_picture2 ? 1 : 0;
  }
  switch (display_class) {
    case 0:
      // White stands for an enabled item that is latched on or indeterminate; the others blend
      // into the button face.
      choice.background = enabled && (latch == 1 || latch == 2) ? kWhite : GetSysColor(COLOR_BTNFACE);
      if (!enabled) {
        choice.text = GetSysColor(COLOR_BTNSHADOW);
      } else if (latch == 2) {
        choice.text = GetSysColor(COLOR_BTNFACE);
      }
      break;
    case 2:
      // Grey and the inversion below exclude each other: grey needs a disabled item or latch 2,
      // the inversion an enabled one with latch 1.
      if (!enabled || latch == 2) choice.text = kGrey;
      [[fallthrough]];
    default:
      if (enabled && latch == 1) {
        // Shows latched on by swapping black and white.
        choice.text = kWhite;
        choice.background = kBlack;
      }
      break;
  }
  return choice;
}

const StripMetrics& strip_metrics() { return g_metrics; }

// Needs the base units, the symbol library and the frame instance in g_library first. Strips
// created later take their height and glyph position from the figures measured here.
void register_strip_class() {
  g_metrics = StripMetrics{};
  // With a vertical base of 16 this gives 16 * 14 / 8 = 28 pixels.
  g_metrics.height = vertical_base() * 14 / 8;
  if (HINSTANCE symbols = g_library.symbol_library) {
    HBITMAP frame = LoadBitmap(symbols, MAKEINTRESOURCE(kFrameNormal));
    HBITMAP glyph = LoadBitmap(symbols, MAKEINTRESOURCE(kGlyphCell));
    bitmap_size(frame, g_metrics.frame_width, g_metrics.frame_height);
    bitmap_size(glyph, g_metrics.glyph_width, g_metrics.glyph_height);
    if (frame) DeleteObject(frame);
    if (glyph) DeleteObject(glyph);
    // Centres the glyph in the frame: a frame 24 wide with a glyph 16 wide gives 4. Without the
    // symbol library the sizes and offsets stay 0.
    g_metrics.glyph_x = (g_metrics.frame_width - g_metrics.glyph_width) / 2;
    g_metrics.glyph_y = (g_metrics.frame_height - g_metrics.glyph_height) / 2;
  }
  WNDCLASS wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &STRIPBUTTONPROC;
  // Room for the two window words, the item count at 0 and the block at 2.
  wc.cbWndExtra = 4;
  wc.hInstance = g_library.frame_instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = HBRUSH(GetStockObject(LTGRAY_BRUSH));
  wc.lpszClassName = "buttonStrip";
  RegisterClass(&wc);
}

}  // namespace kvutil

LRESULT STRIPBUTTONPROC(HWND strip, UINT msg, WPARAM wParam, LPARAM lParam) {
  using namespace kvutil;
  switch (msg) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
      const auto* record = static_cast<const StripCreateRecord*>(create->lpCreateParams);
      // -1 makes the creation of the window fail, so the creator gets no strip instead of one
      // without its state.
      return create_strip(strip, record) ? 0 : -1;
    }
    case WM_SIZE:
      layout(strip);
      return 0;
    case WM_COMMAND: {
      const WORD high = HIWORD(lParam);
      // WM_COMMAND arrives both from the parent with strip commands and from the strip's own
      // controls; the high word decides.
      if (is_strip_command(high)) return strip_command(strip, wParam, LOWORD(lParam), high);
      return item_notification(strip, lParam);
    }
    case WM_CTLCOLOR:
      // Gives the lists of the combo boxes the same light grey as the strip's own background.
      if (HIWORD(lParam) == CTLCOLOR_LISTBOX) return LRESULT(GetStockObject(LTGRAY_BRUSH));
      break;
    case WM_NCLBUTTONDOWN:
      // A press on the strip's frame gives up the focus, and with it any combo box being edited;
      // returning 0 keeps Windows from its default handling.
      SetFocus(0);
      return 0;
    case WM_DESTROY:
      destroy_strip(strip);
      return 0;
    default:
      break;
  }
  return DefWindowProc(strip, msg, wParam, lParam);
}

LRESULT EDITSUBCLASSWNDPROC(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
  using namespace kvutil;
  // A copy, because the notification sent for Enter can end the subclass and clear the record
  // while this call is still running.
  const EditSubclass subclass = g_subclass;
  WNDPROC old = subclass.old_proc;
  if (msg == WM_CHAR && wParam == 13) {
    g_subclass.confirmed = true;
    if (subclass.strip && subclass.combo) {
      // Tells combo_notification() that the selection change below is made up for Enter and not a
      // move in the list.
      g_subclass.entering = true;
      SendMessage(subclass.strip, WM_COMMAND, WPARAM(GetDlgCtrlID(subclass.combo)),
                  MAKELPARAM(subclass.combo, CBN_SELCHANGE));
      // When the parent took the focus, the record has been reset or belongs to another field,
      // whose flag must not be touched.
      if (g_subclass.edit == edit) g_subclass.entering = false;
    }
  } else if (msg == WM_KEYDOWN || msg == WM_CHAR) {
    // Arrow keys produce WM_KEYDOWN without WM_CHAR, so moving through the list does not count as
    // typing.
    if (msg == WM_CHAR) g_subclass.typed = true;
    // What the combo box does for the key (a new selection shown in the field) happens
    // inside this call and counts as the key's.
    g_subclass.confirmed = false;
    ++g_key_depth;
    const LRESULT result =
        old ? CallWindowProc(old, edit, msg, wParam, lParam) : DefWindowProc(edit, msg, wParam, lParam);
    --g_key_depth;
    return result;
  } else if (g_key_depth == 0) {
    // Messages outside a key, such as those that follow the mouse, make the next selection change
    // count as a choice.
    g_subclass.confirmed = true;
  }
  if (!old) return DefWindowProc(edit, msg, wParam, lParam);
  // The Enter notification may have ended the subclass (the parent took the focus): the
  // kept procedure is still the edit field's own.
  return CallWindowProc(old, edit, msg, wParam, lParam);
}
