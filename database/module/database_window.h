// The database window's state shown to the user: the title, the strip's navigation
// buttons and the menu's items, and the Open command for a path given from outside.
#pragma once

#include <w16/windows.h>

namespace kvdbmn {

// "Database  (PEOPLE.KDF)", "Database Definition" or "Database".
void setDatabaseTitle();
// The strip's New, first, previous, next and last buttons as the position allows.
void updateNavigationBits();
// Enables and greys a popup's items as the modes allow.
void setMenuStates(HMENU popup);
// Opens a database file named from outside (the frame's AM_OPENFILE), as Open does.
void openDatabaseFile(LPCSTR path);

}  // namespace kvdbmn
