// The objects the form and report designers lay out (texts, form fields, report columns):
// their kinds, the editing state both designers share, the grid, and how the objects are
// drawn, hit-tested, resized, snapped and kept inside the visible area.
//
// Rectangles are in twips, relative to the form or to the report pane. "Window
// coordinates" are twips too, in a DC with the twips mapping, with the scroll offsets
// taken off.
#pragma once

#include <w16/windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "db_context.h"
#include "layout_values.h"
#include "report_def.h"

namespace kvdbmn {

// The kinds of layout objects; the numbers are the ones the designers' commands use.
constexpr int kKindFormText = 1;
constexpr int kKindReportText = 2;
constexpr int kKindHeaderText = 3;
constexpr int kKindFormField = 4;
constexpr int kKindReportField = 5;
constexpr int kKindMemoField = 6;
constexpr int kKindFooterText = 8;
constexpr int kKindFooterField = 9;

constexpr bool isTextKind(int kind) {
  return kind == kKindFormText || kind == kKindReportText || kind == kKindHeaderText ||
         kind == kKindFooterText;
}
constexpr bool isFormFieldKind(int kind) { return kind == kKindFormField || kind == kKindMemoField; }
constexpr bool isColumnKind(int kind) { return kind == kKindReportField || kind == kKindFooterField; }

// Handle codes of hitTestHandle: 1 inside (move), 2 to 9 the handles in reading order.
constexpr int kHandleInside = 1;
constexpr int kHandleTopLeft = 2;
constexpr int kHandleTop = 3;
constexpr int kHandleTopRight = 4;
constexpr int kHandleLeft = 5;
constexpr int kHandleRight = 6;
constexpr int kHandleBottomLeft = 7;
constexpr int kHandleBottom = 8;
constexpr int kHandleBottomRight = 9;

// The report format whose columns may be resized.
constexpr uint8_t kFormatMemo = 32;

// One object on a layout, named by its pool handle (pointers into the pool do not outlive
// the next allocation). Kind 0 is none.
struct LayoutObject {
  int kind = 0;
  MEMHANDLE handle = 0;
};

// Drag states.
constexpr int kDragIdle = 0;
constexpr int kDragSelected = -1;  // an object was just selected: handles shown
constexpr int kDragMoving = 1;     // a frame is being moved

struct LayoutEditState {
  int placingKind = 0;
  bool placementStarted = false;
  LayoutObject selected;
  int dragState = kDragIdle;
  int handleCode = 0;
  POINT lastPoint{};
  RECT frame{};       // the frame being dragged, window coordinates
  RECT pressRect{};   // the selected object's rectangle when the drag began
  bool frameShown = false;  // the frame is on the screen (inverted)
  HWND pressPane = 0;
  int pane = kKindFormText;  // the pane kind of the press: 1 form, 2 body, 3 header, 8 footer
  // The two placing points (window coordinates) the designer supplies.
  POINT placingStart{}, placingEnd{};
  // The placing rectangle a new object starts from (document coordinates).
  RECT placingRect{};
  // A dialog edits an existing object (target) rather than creating one.
  bool editing = false;
  LayoutObject target;  // for a new object its kind, and its handle once it exists
  bool fromMenu = false;  // the Position dialog follows a menu creation
  int editListIndex = -1;
  // The rectangle last set in the Position dialog for report texts of kinds 2, 3 and 8.
  RECT positioned[3]{};
  // The designer in charge: its font and steps (twips), and the scroll positions, which
  // the form and report designers share.
  HWND designer = 0;
  HFONT font = 0;
  int charWidth = 1;   // twips
  int lineHeight = 1;  // twips
  int charWidthPixels = 1;
  int lineHeightPixels = 1;
  int hScroll = 0;  // character widths
  int vScroll = 0;  // line heights
};

LayoutEditState& layoutState();

// Grid and rulers, for the module's life; lengths in the units of layout_values.h.
struct GridSettings {
  int horizontal = 360;  // twips; 0 turns snapping off
  int vertical = 360;
  bool horizontalRuler = true;
  bool verticalRuler = true;
  int unit = kUnitInch;
};
GridSettings& gridSettings();

// One display pixel in twips (vertical), never 0.
int pixelTwips();

// Maps a DC to twips: 1440 logical units to the display's logical inch.
void setTwipsMapping(HDC dc);
// A window DC in the twips mapping; ReleaseDC it.
HDC getTwipsDC(HWND window);

// ---- Objects of the open definition ---------------------------------------------------------

// A copy of the rectangle of an object, or none when it is gone (the records are packed:
// their rectangles are read and written whole, never through a reference).
std::optional<RECT> objectRect(const LayoutObject& object);
TEXTOBJ* objectText(const LayoutObject& object);
FIELDOBJ* objectField(const LayoutObject& object);
COLUMNOBJ* objectColumn(const LayoutObject& object);
LayoutObject textObjectRef(int kind, const TEXTOBJ* text);
LayoutObject fieldObjectRef(const FIELDOBJ* field);
LayoutObject columnObjectRef(const COLUMNOBJ* column);
// The list head of a text kind: the form's or the current report's.
MEMHANDLE textHeadOf(int kind);
bool isResizable(const LayoutObject& object);
// Stores a rectangle in the object and re-sorts it in its list.
void storeObjectRect(const LayoutObject& object, const RECT& rect);
// Whether an object pane scrolls vertically: all but report header and footer objects.
constexpr bool scrollsVertically(int kind) {
  return kind != kKindHeaderText && kind != kKindFooterText && kind != kKindFooterField;
}
// The object's rectangle in window coordinates.
RECT windowRect(const LayoutObject& object);
RECT toWindow(const RECT& document, bool vertical);
RECT toDocument(const RECT& window, bool vertical);

// ---- Drawing ------------------------------------------------------------------------------

// One line of a broken text: where it starts in the text and how many characters it has.
struct TextLine {
  size_t start;
  size_t length;
};
// Breaks text into lines no wider than width: a line ends at the last space before it
// would overflow (a word wider than the line is cut where it overflows), or at a carriage
// return, whose CR LF pair is skipped; spaces that would start a following line are
// skipped. At most maxLines lines.
std::vector<TextLine> breakTextLines(std::string_view text, int width, int maxLines,
                                     const std::function<int(std::string_view)>& measure);

// A text object at rect (document coordinates), scrolled vertically when scrolls is set.
void drawTextObject(HWND window, const RECT& rect, std::string_view text, bool scrolls);
void drawFieldObject(HWND window, const FIELDOBJ* field);
void drawColumnObject(HWND window, const COLUMNOBJ* column);
// The same routines on a DC the caller has mapped (WM_PAINT).
void drawTextObjectOn(HDC dc, const RECT& rect, std::string_view text, bool scrolls);
void drawFieldObjectOn(HDC dc, const FIELDOBJ* field);
void drawColumnObjectOn(HDC dc, const COLUMNOBJ* column);
// Rectangle outlines, old one first, in window coordinates; with keep 0 both inverted,
// so that drawing a frame twice removes it.
void drawDragFrame(HWND window, POINT oldStart, POINT oldEnd, POINT newStart, POINT newEnd,
                   int keep);
// Inverts the eight handles around rect (window coordinates); with clip, only the handles
// outside it. dc 0 takes the window's DC.
void drawHandles(HWND window, HDC dc, const RECT& rect, const RECT* clip);
// The handle squares' centres around rect, in hitTestHandle's order 2 to 9.
std::vector<POINT> handleCentres(const RECT& rect);

// ---- Editing ------------------------------------------------------------------------------

int hitTestHandle(HWND window, const RECT& rect, POINT point);
// The rectangle after dragging handle code to point, keeping minWidth and minHeight.
RECT resizedRect(int code, const RECT& rect, POINT point, int minWidth, int minHeight);
// One step of a handle drag of the selected object: rect (window coordinates) follows.
void resizeByHandle(HWND window, const LayoutObject& object, RECT* rect, POINT point);
// Flag bits of snapToGrid.
constexpr int kSnapHeight = 1;
constexpr int kSnapWidth = 2;
void snapToGrid(RECT* rect, int flags);
// 1 unchanged, 0 moved back inside 0..32700 (and string 325 shown over owner when given).
int clampObjectRect(HWND owner, POINT* topLeft, POINT* bottomRight);
int clampObjectRect(HWND owner, RECT* rect);

// Selection: draws or removes the selected object's handles (frame for objects that are
// not resizable) and forgets it.
void selectObject(HWND window, const LayoutObject& object);
void clearSelection(HWND window);

}  // namespace kvdbmn
