// "Define Field": creates, changes and deletes the fields of the database being defined.
#pragma once

#include <w16/windows.h>

#include <string_view>

namespace kvdbmn {

// 1 when a field was created, changed or deleted, 0 for Cancel. The field to change (or
// none, for a new field at the placing rectangle) comes from the layout editing state.
int runFieldDefDialog(HWND owner);

// Whether a qualifier may stand on the field name: a computed field ("=...") or the name
// itself (letters and digits without regard to case) directly followed by =, > or <.
bool qualifierFitsName(std::string_view name, std::string_view qualifier);

// Subclasses an edit with GETNUMBERPROC; releaseDigitsOnly gives it its own procedure back.
void takeDigitsOnly(HWND edit);
void releaseDigitsOnly(HWND edit);

W16EXPORT BOOL FIELDDEFDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Passes a character to the edit only when it is a digit or Backspace.
W16EXPORT LRESULT GETNUMBERPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kvdbmn
