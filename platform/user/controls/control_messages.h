// Messages the layer's own parts send to controls; they sit in the controls' own range
// below WM_USER, where no documented message of the classes lives.
#pragma once

#include <w16/windows.h>

namespace w16::controls {

// A button acts as though clicked (the dialog manager's mnemonics and Enter).
constexpr UINT kButtonClick = 0x00F5;
// A combo box's list was closed by a choice (wParam TRUE) or a cancel (FALSE).
constexpr UINT kComboListClosed = 0x01F0;

}  // namespace w16::controls
