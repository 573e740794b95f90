/*
 * Handles the messages sent to a chart object, with the chart's whole state in a global block.
 * chartObjectProc locks the block where it works on the bytes itself and passes painting, hit
 * testing, layout and file work on to other modules. Most replies pack a result in the low word
 * and the block handle in the high word; callers must go on with that handle, because layout and
 * load can replace it. Attribute requests act on the block's current selection, which
 * selectedTextAttr and shade_slot turn into an offset, 0 meaning that there is none.
 */
#include "chart_object.h"

#include "chart_block.h"
#include "chart_drawing.h"
#include "chart_file.h"
#include "chart_layout.h"
#include "chart_module.h"
#include "chart_paint.h"
#include "selection_marks.h"

#include <kvutil.h>

#include <algorithm>

namespace kvchrt {

namespace {

DWORD answer(WORD result, HGLOBAL block) { return MAKELONG(result, block); }

bool is_pie(int type) { return type == CHART_PIE || type == CHART_EXPLODED_PIE; }

// Refreshes the title's number and direction as measureTitles does, so they are right even before
// a layout. This write is why selectedTextAttr needs a writable block.
size_t title_attr(std::span<uint8_t> b, int title, int type) {
  const size_t t = title_offset(title);
  const bool horizontal = title == 0 || (title == 1 && type != CHART_HBAR) || (title == 2 && type == CHART_HBAR);
  put_u16(b, t + kTitleNumber, static_cast<uint16_t>(title));
  put_u8(b, t + kTitleHorizontal, horizontal ? 1 : 0);
  return t + kTitleAttr;
}

// The shade word of the selection: its offset in the block, 0 for the scratch word.
size_t shade_slot(std::span<const uint8_t> b, bool reading, uint16_t* read_value) {
  const int type = get_u16(b, CB_TYPE);
  const int kind = selection_kind(b), index = selection_index(b);
  const TableHead head = table_head(b);
  const size_t list = get_u16(b, CB_SHADES);
  const int count = shade_count(b);
  // An index outside the list gives 0, which cannot be a real entry because the header lies there.
  const auto entry = [&](int i) -> size_t { return i >= 0 && i < count ? list + 2 + 2 * static_cast<size_t>(i) : 0; };
  *read_value = 0;
  size_t slot = 0;
  if (type <= CHART_HBAR && kind == kSelectBar) {
    const int n = head.rows - head.first_row;
    // Several series: bars of one series share an entry, so bar 7 of 3 series uses entry 1 and
    // changing it recolours the whole series.
    if (n > 1) return entry(index % n);
    // A single series: the bar has its own category entry behind the row entries. Reading an unset
    // one shows entry 0, the shade it is drawn with, while writing still gets the bar's own entry.
    slot = entry(head.rows + index);
    if (reading && slot && (get_u16(b, slot) & kShadeUnset)) slot = entry(0);
  } else if (is_pie(type) && kind == kSelectSegment) {
    slot = entry(head.rows + index);
    // An unset pie shade holds a code beneath its flag. A read gets that code by value, with no
    // slot; a write gets the slot.
    if (reading && slot && (get_u16(b, slot) & kShadeUnset)) {
      *read_value = static_cast<uint16_t>(get_u16(b, slot) & ~kShadeUnset);
      return 0;
    }
  } else if (type == CHART_AREA && kind == kSelectArea) {
    slot = entry(index);
  }
  return slot;
}

int get_attribute(std::span<uint8_t> b, int attribute) {
  if (attribute == kAttrShade) {
    uint16_t scratch;
    const size_t slot = shade_slot(b, true, &scratch);
    return (slot ? get_u16(b, slot) : scratch) & 0xFF;
  }
  // The switch below takes whatever is left as italic, so other numbers must be turned away here.
  // 2 tells them apart from the 0 and 1 of the style answers.
  if (attribute < kAttrFace || attribute > kAttrItalic) return 2;
  const size_t at = selectedTextAttr(b);
  const TextAttr a = at ? get_attr(b, at) : TextAttr{};
  switch (attribute) {
    case kAttrFace:
      return a.face;
    case kAttrSize:
      return a.size;
    case kAttrUnderline:
      // Either of the two bits counts as underlined, while set_attribute sets or clears both: a
      // style of 0x20 reads as 1, and switching underline on still changes it to 0x60.
      return (a.style & 0x60) ? 1 : 0;
    case kAttrBold:
      return (a.style & KV_STYLE_BOLD) ? 1 : 0;
    default:
      return (a.style & KV_STYLE_ITALIC) ? 1 : 0;
  }
}

int set_attribute(std::span<uint8_t> b, int attribute, uint8_t value) {
  if (attribute == kAttrShade) {
    uint16_t scratch;
    const size_t slot = shade_slot(b, false, &scratch);
    if (slot) put_u16(b, slot, value);
    return 1;
  }
  if (attribute < kAttrFace || attribute > kAttrItalic) return 0;
  const size_t at = selectedTextAttr(b);
  if (!at) return 0;
  TextAttr a = get_attr(b, at);
  const TextAttr before = a;
  switch (attribute) {
    case kAttrFace:
      a.face = value;
      break;
    case kAttrSize:
      a.size = value;
      break;
    case kAttrUnderline:
      a.style = static_cast<uint8_t>(value ? (a.style | 0x60) : (a.style & ~0x60));
      break;
    case kAttrBold:
      a.style = static_cast<uint8_t>(value ? (a.style | KV_STYLE_BOLD) : (a.style & ~KV_STYLE_BOLD));
      break;
    default:
      a.style = static_cast<uint8_t>(value ? (a.style | KV_STYLE_ITALIC) : (a.style & ~KV_STYLE_ITALIC));
      break;
  }
  // Answers 0 when nothing changed, such as bold set on bold text, so the caller can tell that the
  // block is as before.
  if (a.face == before.face && a.size == before.size && a.style == before.style) return 0;
  put_attr(b, at, a);
  return 1;
}

void menu_state(HGLOBAL block, HMENU menu) {
  const auto gray = [&](WORD command) { EnableMenuItem(menu, command, MF_BYCOMMAND | MF_GRAYED); };
  const auto enable = [&](WORD command, bool on) {
    EnableMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
  };
  const auto check = [&](WORD command, bool on) {
    CheckMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
  };
  // Without a chart the two check marks are removed as well, or they would still show the previous
  // chart's options.
  if (!block) {
    for (WORD c : {kCmdShades, kCmdBorder, kCmdChartType, kCmdScale, kCmdLegend, kCmdClusterGap, kCmdGrid, kCmdTitles,
                   kCmdDataValues, kCmdSelect})
      gray(c);
    check(kCmdLegend, false);
    check(kCmdGrid, false);
    return;
  }
  // Bit n of the mask stands for command 7115 + n. The mask belongs to the current chart and is
  // not read from this block.
  const uint16_t mask = chart_module().enable_mask;
  LockedBlock lock(block);
  const std::span<uint8_t> b = lock.bytes();
  enable(kCmdChartType, true);
  enable(kCmdBorder, true);
  enable(kCmdSelect, true);
  enable(kCmdScale, mask & (1 << 4));
  enable(kCmdTitles, mask & (1 << 1));
  enable(kCmdClusterGap, mask & (1 << 5));
  enable(kCmdDataValues, mask & (1 << 3));
  const bool legend = get_u16(b, kOptionsOffset + kOptLegend) != 0;
  const bool grid = get_u16(b, kOptionsOffset + kOptGrid) != 0;
  enable(kCmdLegend, mask & (1 << 6));
  // The option can be set in a chart whose type does not offer it; the mark shows only where the
  // command is enabled.
  check(kCmdLegend, (mask & (1 << 6)) && legend);
  enable(kCmdGrid, mask & (1 << 7));
  check(kCmdGrid, (mask & (1 << 7)) && grid);
}

}  // namespace

// Answers an offset into the block, not a copy, so set_attribute can write back through it.
size_t selectedTextAttr(std::span<uint8_t> b) {
  const int type = get_u16(b, CB_TYPE);
  const int kind = selection_kind(b);
  if (type == 8 || type > CHART_HLC) return 0;
  if (is_pie(type)) {
    if (kind == kSelectLegend) return CB_LEGEND_ATTR;
    if (kind == kSelectMainTitle) return title_attr(b, 0, type);
    // For pies any other selection, even none, means the segment label text.
    return CB_PIE_ATTR;
  }
  switch (kind) {
    case kSelectLegend:
      return type == CHART_HLC ? 0 : CB_LEGEND_ATTR;
    case kSelectCategoryAxis:
      return CB_CATEGORY_ATTR;
    case kSelectValueAxis:
      return CB_VALUE_ATTR;
    case kSelectMainTitle:
    case kSelectXTitle:
    case kSelectYTitle:
      // Relies on the three title selections being consecutive in this order, which gives titles
      // 0, 1 and 2.
      return title_attr(b, kind - kSelectMainTitle, type);
    default:
      return 0;
  }
}

size_t selectedShadeSlot(std::span<const uint8_t> b, bool reading, bool* cleared_unset) {
  uint16_t scratch;
  const size_t slot = shade_slot(b, reading, &scratch);
  // The scratch word is nonzero only after reading an unset pie shade, which has a value but no
  // slot to offer.
  if (cleared_unset) *cleared_unset = !slot && scratch != 0;
  return slot;
}

// A plain 0 answers a missing block or a failed lock. Creation and the menu state come before the
// null test because both work without a block.
DWORD chartObjectProc(HGLOBAL block, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    HGLOBAL made = createEmptyChartBlock();
    return made ? answer(1, made) : 0;
  }
  if (message == WM_MOUSEMOVE || message == WM_LBUTTONUP) return answer(0, block);
  // menu_state grays the chart commands when there is no block, so this has to precede the null
  // test.
  if (message == CO_MENUSTATE) {
    menu_state(block, static_cast<HMENU>(wParam));
    return answer(0, block);
  }
  if (!block) return 0;
  switch (message) {
    case WM_SIZE: {
      LockedBlock lock(block);
      if (!lock) return 0;
      // Sizes stay within 1 to 32,767 twips.
      put_i16(lock.bytes(), CB_WIDTH, std::clamp<int>(static_cast<int16_t>(LOWORD(lParam)), 1, 32767));
      // The words are taken as signed, so 40000 arrives as -25536 and becomes 1. Just the size is
      // stored; the geometry keeps its old values until CO_LAYOUT runs.
      put_i16(lock.bytes(), CB_HEIGHT, std::clamp<int>(static_cast<int16_t>(HIWORD(lParam)), 1, 32767));
      return answer(1, block);
    }
    case WM_PAINT: {
      LockedBlock lock(block);
      if (!lock) return 0;
      const HDC dc = static_cast<HDC>(wParam);
      const std::span<uint8_t> b = lock.bytes();
      const RECT frame = rc(0, 0, get_i16(b, CB_WIDTH), get_i16(b, CB_HEIGHT));
      // The frame is drawn before the chart, so chart parts that reach it are painted over it.
      _FRAMERECT(&frame, dc, get_u16(b, CB_BORDER), 12, 0, chart_module().device_flag);
      return answer(static_cast<WORD>(paint_chart(dc, b)), block);
    }
    case WM_COMMAND: {
      const WORD command = LOWORD(wParam);
      // The dialogs receive the handle and do their own work on the block, so they run before the
      // lock below is taken.
      if (command == kCmdChartType || command == kCmdScale || command == kCmdClusterGap) {
        int (*dialog)(WORD, HGLOBAL, HWND) = chart_module().format_dialog;
        const HWND owner = lParam ? static_cast<HWND>(lParam) : chart_module().current_window;
        return answer(dialog ? static_cast<WORD>(dialog(command, block, owner)) : 0, block);
      }
      LockedBlock lock(block);
      if (!lock) return 0;
      const std::span<uint8_t> b = lock.bytes();
      switch (LOWORD(wParam)) {
        case kCmdLegend: {
          const bool shown = get_u16(b, kOptionsOffset + kOptLegend) != 0;
          put_u16(b, kOptionsOffset + kOptLegend, shown ? 0 : 1);
          // Hiding a selected legend drops the selection; otherwise attribute requests would go on
          // changing text that is not shown.
          if (shown && selection_kind(b) == kSelectLegend) set_selection(b, kSelectNothing, 0);
          return answer(1, block);
        }
        case kCmdGrid:
          put_u16(b, kOptionsOffset + kOptGrid, get_u16(b, kOptionsOffset + kOptGrid) ? 0 : 1);
          return answer(1, block);
        default:
          return answer(0, block);
      }
    }
    case WM_LBUTTONDOWN: {
      LockedBlock lock(block);
      if (!lock) return 0;
      // Signed words keep points left of or above the chart negative: 0xFFFF is -1, not 65535.
      const POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
      return answer(static_cast<WORD>(hit_chart(static_cast<HDC>(wParam), lock.bytes(), p)), block);
    }
    case CO_LAYOUT: {
      // A copy of the handle, as layoutChart may replace it; the reply carries the new one.
      HGLOBAL laid = block;
      const bool ok = layoutChart(laid);
      return answer(ok ? 1 : 0, laid);
    }
    case CO_SETATTR: {
      LockedBlock lock(block);
      if (!lock) return 0;
      return answer(static_cast<WORD>(set_attribute(lock.bytes(), static_cast<int>(wParam), LOBYTE(lParam))), block);
    }
    case CO_GETATTR: {
      LockedBlock lock(block);
      if (!lock) return 0;
      return answer(static_cast<WORD>(get_attribute(lock.bytes(), static_cast<int>(wParam))), block);
    }
    case CO_LOAD: {
      // Passed by reference and used in the reply only when something was read; a failed load
      // answers the original handle.
      HGLOBAL loaded = block;
      const DWORD count =
          load_chart(loaded, static_cast<HFILE>(wParam), reinterpret_cast<ChartReference*>(lParam));
      // The count can pass 16 bits; the chart requests call load_chart for all of it.
      return count ? answer(static_cast<WORD>(std::min<DWORD>(count, 0xFFFF)), loaded) : answer(0, block);
    }
    // Unlike the other replies, this is the full 32-bit result of save_chart, with no block handle
    // in the high word.
    case CO_SAVE:
      return save_chart(block, static_cast<HFILE>(wParam), reinterpret_cast<const ChartReference*>(lParam));
    default:
      return answer(0, block);
  }
}

}  // namespace kvchrt
