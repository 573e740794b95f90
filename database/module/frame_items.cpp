// Handing the module's menu, accelerators, palette and strips to the frame, and the
// module's control strip.
#include <kvutil.h>
#include <module_protocol.h>

#include <algorithm>
#include <iterator>

#include "module_ids.h"
#include "module_state.h"

namespace kvdbmn {

namespace {

// The strip's items; the two push buttons take their texts when the strip is made.
constexpr StripItem kStripItems[kStripItemCount] = {
    {0, STRIP_PUSH, CMD_ADD_NEW, {0, 0, 0}, 1, 24, 12, nullptr},
    {0, STRIP_GAP, 0xFFFF, {0, 0, 0}, 0, 6, 12, nullptr},
    {0, STRIP_PICTURE, CMD_FIRST_RECORD, {5001, 5002, 5003}, 0, 24, 12, nullptr},
    {0, STRIP_PICTURE, CMD_PREVIOUS_RECORD, {5010, 5011, 5012}, 0, 24, 12, nullptr},
    {0, STRIP_PICTURE, CMD_NEXT_RECORD, {5007, 5008, 5009}, 0, 24, 12, nullptr},
    {0, STRIP_PICTURE, CMD_LAST_RECORD, {5004, 5005, 5006}, 0, 24, 12, nullptr},
    {0, STRIP_GAP, 0xFFFF, {0, 0, 0}, 0, 6, 12, nullptr},
    {0, STRIP_PICTURE, CMD_TEXT_TOOL, {5022, 5023, 5024}, 0, 24, 12, nullptr},
    {0, STRIP_PICTURE, CMD_FIELD_TOOL, {5019, 5020, 5021}, 0, 24, 12, nullptr},
    {0, STRIP_GAP, 0xFFFF, {0, 0, 0}, 0, 6, 12, nullptr},
    {0, STRIP_PICTURE, CMD_EDIT_RECORDS, {5013, 5014, 5015}, 0, 24, 12, nullptr},
    {0, STRIP_PICTURE, CMD_LIST_VIEW, {5016, 5017, 5018}, 0, 24, 12, nullptr},
    {0, STRIP_PUSH, CMD_STRIP_REPORT, {0, 0, 0}, 1, 24, 12, nullptr},
};

// The strip button that each strip-state bit enables: first byte, then second byte.
constexpr WORD kStripBitCommands[2][8] = {
    {CMD_ADD_NEW, CMD_FIRST_RECORD, CMD_PREVIOUS_RECORD, CMD_NEXT_RECORD, CMD_LAST_RECORD,
     CMD_TEXT_TOOL, CMD_FIELD_TOOL, CMD_EDIT_RECORDS},
    {CMD_LIST_VIEW, CMD_STRIP_REPORT, 0, 0, 0, 0, 0, 0},
};

void createControlStrip() {
  ModuleState& m = moduleState();
  ControlStripItems& strip = m.strip;
  strip.newText[0] = strip.reportText[0] = '\0';
  LoadString(m.module_instance, IDS_STRIP_NEW, strip.newText, sizeof strip.newText);
  LoadString(m.module_instance, IDS_STRIP_REPORT, strip.reportText, sizeof strip.reportText);
  std::copy(std::begin(kStripItems), std::end(kStripItems), strip.items);
  strip.items[0].text = strip.newText;
  strip.items[kStripItemCount - 1].text = strip.reportText;
  strip.record = {WORD(kStripItemCount), strip.items, 0};
  m.control_strip = CreateWindow("buttonStrip", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                 m.frame_window, 0, m.frame_instance, &strip.record);
  m.strip_height = 14;
}

void setStripButtons() {
  ModuleState& m = moduleState();
  for (int byte = 0; byte < 2; ++byte) {
    for (int bit = 0; bit < 8; ++bit) {
      const WORD command = kStripBitCommands[byte][bit];
      if (!command) continue;
      const WORD enabled = (m.strip_bits[byte] >> bit) & 1;
      SendMessage(m.control_strip, WM_COMMAND, command, MAKELONG(enabled, STRIP_ENABLE));
    }
  }
}

}  // namespace

void applyStripBits() {
  if (moduleState().control_strip) setStripButtons();
}

void setFrameItems(bool release) {
  ModuleState& m = moduleState();
  if (!m.started) return;
  PostMessage(m.frame_window, FM_SETMENU, 0, release ? 0 : LPARAM(m.menu));
  HACCEL accelerators = release ? 0 : LoadAccelerators(m.module_instance, IDA_DATABASE);
  PostMessage(m.frame_window, FM_SETACCEL, WPARAM(accelerators), 0);
  SendMessage(m.frame_window, FM_SETPALETTE, release ? 0 : WPARAM(m.palette), 0);
  if (!release && !m.control_strip) createControlStrip();
  SendMessage(m.frame_window, FM_SETCONTROLSTRIP, release ? 0 : WPARAM(m.control_strip),
              MAKELONG(m.strip_height, m.module_index));
  if (!release && m.control_strip) applyStripBits();
  SendMessage(m.frame_window, FM_SETSTATUSSTRIP, release ? 0 : WPARAM(m.status_window),
              MAKELONG(m.status_height, m.module_index));
  if (!release && !m.handle_bitmap) createHandleBitmap();
  if (release) deleteHandleBitmap();
}

}  // namespace kvdbmn
