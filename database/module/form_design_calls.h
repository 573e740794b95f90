// The form designer's entry points that the database window's commands call. They are
// weak references: while the designer is not linked into the module, each is null and the
// command that needs it does nothing.
#pragma once

#include <w16/windows.h>

HWND createDefinitionWindow(HWND databaseWindow) __attribute__((weak));
int createObjectFromMenu(HWND window, int kind) __attribute__((weak));
void beginPlacement(int kind) __attribute__((weak));
int runEditObjectDialog(HWND owner, int kind) __attribute__((weak));
int runGridRulerDialog(HWND owner) __attribute__((weak));
int runCreateIndexesDialog(HWND owner, const char* databaseName) __attribute__((weak));
