// The strip's face and size boxes when the user types a name or a size and confirms it
// with Enter: the strip then reports a selection change, and the typed text, not an entry
// the list held selected from before, becomes the current line's face or size.
#include <cstring>

#include "label_fixture.h"

namespace labels_test {
namespace {

using labels::state;

class StripBoxesTyped : public LabelModule {};

void typeInto(HWND box, const char* text) {
  SetFocus(box);
  w16_host_pump();
  SendMessage(box, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  w16_host_type(text);
  w16_host_pump();
}

TEST_F(StripBoxesTyped, EnterTakesTheTypedTextOverAnEarlierEntry) {
  usePdfPrinter();
  ASSERT_TRUE(start());
  state().current_line = 3;
  struct Case {
    UINT id;
    const char* shown;  // the box before: an entry of the list, selected when it drops
    const char* typed;
  } cases[] = {{CMD_SIZE_BOX, "10", "12"}, {CMD_FACE_BOX, "Times New Roman", "Arial"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const HWND box = CreateWindow("combobox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | WS_VSCROLL, 0, 0, 160, 200,
                                  frame_, HMENU(c.id), 0, nullptr);
    ASSERT_TRUE(box);
    auto notify = [&](WORD code) { SendMessage(state().window, WM_COMMAND, c.id, MAKELONG(box, code)); };
    SetWindowText(box, c.shown);
    notify(CBN_DROPDOWN);
    ASSERT_NE(SendMessage(box, CB_GETCURSEL, 0, 0), CB_ERR) << "the list holds what the box showed";
    modal() = ModalScript{};
    typeInto(box, c.typed);
    notify(CBN_SELCHANGE);  // what the strip sends for Enter
    EXPECT_TRUE(modal().seen.empty()) << modal().seen.front();
    if (c.id == CMD_SIZE_BOX) {
      EXPECT_EQ(state().job.sizes[3], 12);
      EXPECT_EQ(state().job.fonts[3].lfHeight, -20 * 12);
    } else {
      EXPECT_STREQ(state().job.fonts[3].lfFaceName, "Arial");
    }
    DestroyWindow(box);
  }
}

}  // namespace
}  // namespace labels_test
