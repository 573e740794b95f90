// Editing a layout: placing new objects with the mouse or from the menu, selecting,
// moving and resizing with the mouse, and the object dialogs (Define Text, Edit, Position,
// Grids and Rulers). The database window's commands and the designers' window
// procedures call these.
#pragma once

#include <w16/windows.h>

#include "layout_objects.h"

namespace kvdbmn {

// Placing with the mouse: the designer's class cursor becomes the I-beam (texts) or the
// cross, the mouse is captured and the designer focused.
void beginPlacement(int kind);
// Ends a placement started with a press: builds the object at the placing points.
void finishPlacement(HWND window);
// A right button or Escape before the press: the arrow back, the capture released.
void cancelPlacement();
// Creates an object of kind through its definition dialog, then the Position dialog;
// 1 when one was created.
int createObjectFromMenu(HWND window, int kind);
void editTextObject(HWND window, TEXTOBJ* text);
void editFieldObject(HWND window, FIELDOBJ* field);

// The designers' mouse: window coordinates (twips) of the press, move and release, in
// the pane that got them. The release ends placement, a move or a resize.
void layoutButtonDown(HWND window, POINT point);
void layoutMouseMove(HWND window, POINT point);
void layoutButtonUp(HWND window, POINT point);
void layoutDoubleClick(HWND window, POINT point);
// A client point in pixels to window coordinates in twips.
POINT pixelsToTwips(HWND window, int x, int y);
// Whether the pixel point lies in the window's client area.
bool insideClient(HWND window, int x, int y);

// The dialogs: 1 OK, 0 Cancel (Define Text also answers 0 for an empty text and for
// Delete).
int runDefineTextDialog(HWND owner);
int runEditObjectDialog(HWND owner, int kind);
int runPositionDialog(HWND owner);
int runGridRulerDialog(HWND owner);

// The largest values the Position dialog takes for an object of kind, from the current
// report's page (twips): horizontal and vertical position, width and height.
struct PositionLimits {
  int horizontal, vertical, width, height;
};
PositionLimits positionLimits(int kind, const REPORTDEF& report);

// After "Grids and Rulers": creates the rulers now on and missing, closes those now off.
void applyRulerSettings(HWND parent);

// "Define Report Field" for a column of kinds 5 and 9 (the report designer installs it;
// without it nothing happens). Answers 1 when a column was created or changed.
using ReportFieldDialog = int (*)(HWND owner, int kind);
ReportFieldDialog& reportFieldDialog();

// The dialog procedures, exported.
W16EXPORT BOOL EDITTEXTOBJECTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL SELECTDEFINEOBJECTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL EDITOBJECTPOSITIONDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL GRIDANDRULERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kvdbmn
