// What the combo box and the directory listings need of the list box.
#pragma once

#include <w16/windows.h>

namespace w16::controls {

// The list belongs to a combo box: notifications and owner-draw requests go through it.
void list_set_combo(HWND list, HWND combo);
HWND list_combo(HWND list);
// Adds the directory entries LB_DIR and DlgDirList show: files matching `pattern` with the
// DDL_ attributes, directories as "[name]", drives as "[-c-]". Answers the index of the
// last entry added, LB_ERR when none.
int list_add_directory(HWND list, UINT attributes, const char* pattern);

}  // namespace w16::controls
