// The layout object dialogs: "Define Text", "Edit" (the objects of one kind) and
// "Position".
#include <kvutil.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "field_def_dialog.h"
#include "formula/formula.h"
#include "layout_design_ids.h"
#include "layout_editing.h"
#include "module_ids.h"
#include "module_state.h"
#include "object_list.h"
#include "report_file.h"

namespace kvdbmn {

// What the Edit dialog is listing. objects[i] belongs to line i of the list box, so the two must
// be filled together and in the same order.
struct EditList {
  int kind = 0;
  std::vector<LayoutObject> objects;
};

namespace {

constexpr int kMaxTextLength = 250;
constexpr int kHeaderPaneHeight = 720;  // the report header and footer panes: half an inch

std::string loadString(UINT id) {
  char text[256] = {};
  LoadString(moduleState().module_instance, id, text, sizeof text);
  return text;
}

std::string itemText(HWND dialog, int control) {
  // Room for the 250 characters the edit control accepts and the terminating zero.
  char text[kMaxTextLength + 2] = {};
  GetDlgItemText(dialog, control, text, sizeof text);
  return text;
}

int iMeasureUnit() {
  // Without system settings the unit is the centimetre.
  const IntlSettings* intl = _ITGETSYSINTL();
  return intl && intl->iMeasure == 1 ? kUnitInch : kUnitCentimetre;
}

void repaintDesigner() {
  if (HWND d = layoutState().designer) InvalidateRect(d, nullptr, TRUE);
}

// The character cell Define Text sizes a text with: the report's font measured on the
// text itself in report design, the designer's steps in form design.
void textCell(HWND owner, int kind, std::string_view text, int* charWidth, int* lineHeight) {
  // The layout's own steps are set first and stay in force for form texts, for an empty text and
  // when no DC can be had.
  const LayoutEditState& s = layoutState();
  *charWidth = s.charWidth;
  *lineHeight = s.lineHeight;
  // The test for an empty text also keeps the division by its length below from dividing by zero.
  if (kind == kKindFormText || text.empty()) return;
  HWND parent = owner ? (GetParent(owner) ? GetParent(owner) : owner) : 0;
  if (HDC dc = getTwipsDC(parent)) {
    HGDIOBJ old = SelectObject(dc, s.font ? HGDIOBJ(s.font) : GetStockObject(SYSTEM_FIXED_FONT));
    // The low word is the text's width and the high word its height. A text of 10 characters that
    // is 1200 twips wide gets a cell width of 120.
    const DWORD extent = GetTextExtent(dc, text.data(), int(text.size()));
    SelectObject(dc, old);
    ReleaseDC(parent, dc);
    *charWidth = std::max(1, int(LOWORD(extent)) / int(text.size()));
    *lineHeight = std::max(1, int(HIWORD(extent)));
  }
}

int16_t* textCounter(int kind) {
  // Header, footer and body texts of a report share one counter, as they share the one list that
  // objectsOfKind walks.
  DBCONTEXT& c = dbContext();
  return kind == kKindFormText ? &c.textObjects : &c.report.textCount;
}

// The text object just added: the last one in list order with this rectangle and text.
MEMHANDLE findAddedText(MEMHANDLE head, const RECT& r, std::string_view text) {
  MEMHANDLE found = 0;
  for (TEXTOBJ* t = firstTextObject(head); t; t = nextTextObject(t)) {
    const RECT& q = t->rect;
    if (q.left == r.left && q.top == r.top && q.right == r.right && q.bottom == r.bottom && textOf(t) == text)
      found = handleInList(ListHead{head, 0}, t);
  }
  return found;
}

// Carries out OK in Define Text: in editing it replaces the target's text, otherwise it adds a new
// object at the placing rectangle. False makes the dialog end like Cancel.
bool defineTextOk(HWND dialog) {
  LayoutEditState& s = layoutState();
  const std::string text = itemText(dialog, IDC_TEXT_EDIT);
  if (text.empty()) return false;  // like Cancel
  const int kind = s.target.kind;
  int cw = 1, lh = 1;
  textCell(dialog, kind, text, &cw, &lh);
  const int length = int(text.size());
  if (s.editing) {
    TEXTOBJ* t = objectText(s.target);
    if (!t) return false;
    RECT r = t->rect;
    const int columns = (r.right - r.left) / cw;
    // At least one row is assumed, so that a rectangle lower than a line cannot cause a division
    // by zero.
    const int rows = std::max(1, (r.bottom - r.top) / lh);
    // The rectangle is widened when the new text needs more columns than it has, and is never
    // narrowed. With cells of 100 by 240, a rectangle of 1000 by 600 has 10 columns and 2 rows; 30
    // characters need 30 / 2 + 1 = 16, more than 9, so the width becomes 100 * 17 = 1700.
    if (columns - 1 < length / rows + 1) {
      r.right = int16_t(r.left + cw * (length / rows + 2));
      storeObjectRect(s.target, r);
      // The text is looked up again, so that no pointer from before the rectangle was stored is
      // used.
      t = objectText(s.target);
    }
    return setTextObjectText(t, text) == 0;
  }
  // One line with a spare character across and half a line more down: 5 characters in a cell of
  // 120 by 240 give 720 by 361.
  const RECT r{s.placingRect.left, s.placingRect.top, int16_t(s.placingRect.left + cw * (length + 1)),
               int16_t(s.placingRect.top + lh + lh / 2 + 1)};
  const uint16_t header = kind == kKindHeaderText ? 1 : 0;
  const uint16_t footer = kind == kKindFooterText ? 1 : 0;
  const MEMHANDLE head = textHeadOf(kind);
  if (addTextObject(head, textCounter(kind), text, r, header, footer) != 0) return false;
  // Counted after the add has succeeded; defineTextDelete takes it off again.
  if (header) ++dbContext().report.headerCount;
  // addTextObject answers a status and no handle, so the new object is found by its rectangle and
  // text.
  s.target.handle = findAddedText(head, r, text);
  return true;
}

void defineTextDelete(HWND dialog) {
  LayoutEditState& s = layoutState();
  TEXTOBJ* t = objectText(s.target);
  if (!t) return;
  // The header flag has to be read before the object is deleted. Form texts have no part in the
  // report's count.
  if (s.target.kind != kKindFormText && t->header && dbContext().report.headerCount > 0)
    --dbContext().report.headerCount;
  deleteTextObject(textHeadOf(s.target.kind), textCounter(s.target.kind), t);
  // The target and the selection would otherwise still name the deleted object.
  s.target.handle = 0;
  s.selected = {};
  (void)dialog;
  repaintDesigner();
}

// ---- Edit ------------------------------------------------------------------------------------


std::vector<std::pair<LayoutObject, std::string>> objectsOfKind(int kind) {
  // Pairs each object of the kind with the text the Edit dialog shows for it, in the order of the
  // underlying list. An empty result means there is nothing to edit.
  std::vector<std::pair<LayoutObject, std::string>> items;
  DBCONTEXT& c = dbContext();
  if (isFormFieldKind(kind)) {
    for (FIELDOBJ* f = firstFieldObject(); f; f = nextFieldObject(f))
      items.push_back({fieldObjectRef(f), fieldName(fieldDef(f->fieldNumber))});
  } else if (isColumnKind(kind)) {
    // Body and footer columns are in one list, told apart by the footer flag.
    const uint16_t footer = kind == kKindFooterField ? 1 : 0;
    for (COLUMNOBJ* col = firstReportColumn(&c.report); col; col = nextReportColumn(col)) {
      if (col->footer != footer) continue;
      // The extra zero byte ends a formula that fills its field to the last byte.
      char stored[sizeof col->formula + 1] = {};
      std::memcpy(stored, col->formula, sizeof col->formula);
      char names[kFormulaBytes] = {};
      detokenizeFormula(names, stored);
      items.push_back({columnObjectRef(col), names});
    }
  } else if (kind == kKindFormText) {
    for (TEXTOBJ* t = firstTextObject(formTextHead()); t; t = nextTextObject(t))
      items.push_back({textObjectRef(kind, t), std::string(textOf(t))});
  } else {
    for (TEXTOBJ* t = firstTextObject(reportTextHead(&c.report)); t; t = nextTextObject(t)) {
      // The header flag is tested first, so a text with both flags set counts as a header text.
      const int k = t->header ? kKindHeaderText : t->footer ? kKindFooterText : kKindReportText;
      if (k == kind) items.push_back({textObjectRef(kind, t), std::string(textOf(t))});
    }
  }
  return items;
}

// Refills the list; false when it is empty.
bool fillEditList(HWND dialog, EditList& e) {
  HWND list = GetDlgItem(dialog, IDC_OBJECT_LIST);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  e.objects.clear();
  for (auto& [object, text] : objectsOfKind(e.kind)) {
    // A text's line ends would break the list's line: they show as spaces.
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    SendMessage(list, LB_ADDSTRING, 0, LPARAM(text.c_str()));
    e.objects.push_back(object);
  }
  // After a refill the first line is selected, whichever was chosen before.
  if (!e.objects.empty()) SendMessage(list, LB_SETCURSEL, 0, 0);
  return !e.objects.empty();
}

UINT editCaption(int kind) {
  if (isFormFieldKind(kind) || isColumnKind(kind)) return IDS_EDIT_FIELD_CAPTION;
  if (kind == kKindHeaderText) return IDS_EDIT_HEADER_CAPTION;
  if (kind == kKindFooterText) return IDS_EDIT_FOOTER_CAPTION;
  return IDS_EDIT_TEXT_CAPTION;
}

// Gives -1 when no line is selected; callers check the range before using it as an index.
int chosenIndex(HWND dialog) {
  return int(SendDlgItemMessage(dialog, IDC_OBJECT_LIST, LB_GETCURSEL, 0, 0));
}

// Opens the definition dialog that fits the chosen object, then lists the objects afresh. The
// shared layout state carries the request: target names the object, and editing tells the dialog
// to change it instead of placing a new one.
void editDefinition(HWND dialog, EditList& e) {
  LayoutEditState& s = layoutState();
  const int i = chosenIndex(dialog);
  if (i < 0 || i >= int(e.objects.size())) return;
  s.editListIndex = i;
  // A copy and not a reference, as refilling the list clears the vector it comes from.
  const LayoutObject o = e.objects[size_t(i)];
  s.editing = true;
  s.target = o;
  if (isTextKind(o.kind)) runDefineTextDialog(dialog);
  else if (isFormFieldKind(o.kind)) runFieldDefDialog(dialog);
  else if (isColumnKind(o.kind) && reportFieldDialog()) reportFieldDialog()(dialog, o.kind);
  // Must be cleared again, or the next Define Text would change the old target where it should add
  // a text.
  s.editing = false;
  repaintDesigner();
  // The dialog may have deleted the object; when that was the last one of its kind, the Edit
  // dialog closes too.
  if (!fillEditList(dialog, e)) EndDialog(dialog, 1);
}

// ---- Position --------------------------------------------------------------------------------

int positionedSlot(int kind) {
  // The index into the remembered rectangles, one each for body, header and footer texts of a
  // report; other kinds have none and get -1.
  return kind == kKindReportText ? 0 : kind == kKindHeaderText ? 1 : kind == kKindFooterText ? 2 : -1;
}

// Reads the fields, then snaps, clamps and stores the rectangle. False means a field was refused
// and the dialog stays open; an object that no longer exists answers true, so the dialog just
// closes.
bool positionOk(HWND dialog) {
  LayoutEditState& s = layoutState();
  const LayoutObject o = s.target;
  const std::optional<RECT> current = objectRect(o);
  if (!current) return true;
  const RECT old = *current;
  const int unit = iMeasureUnit();
  const PositionLimits limits = positionLimits(o.kind, dbContext().report);
  const char* caption = moduleState().caption;
  // Width and height start with the present size because the fields for them are not read for a
  // form field, which therefore keeps its size.
  int left = 0, top = 0, width = old.right - old.left, height = old.bottom - old.top;
  if (!_GETDLGITEMLOGICAL(caption, dialog, IDC_POS_HORIZONTAL, &left, 4, unit, 0, 0, limits.horizontal))
    return false;
  if (!_GETDLGITEMLOGICAL(caption, dialog, IDC_POS_VERTICAL, &top, 4, unit, 0, 0, limits.vertical)) return false;
  if (o.kind != kKindFormField) {
    if (!_GETDLGITEMLOGICAL(caption, dialog, IDC_POS_WIDTH, &width, 4, unit, 0, 0, limits.width)) return false;
    if (!_GETDLGITEMLOGICAL(caption, dialog, IDC_POS_HEIGHT, &height, 4, unit, 0, 0, limits.height)) return false;
  }
  RECT r{int16_t(left), int16_t(top), int16_t(left + width), int16_t(top + height)};
  int flags = 0;
  // The sizes were shown in inches or centimetres and converted back, which can shift them
  // slightly, so a difference of 1 is taken for rounding. An old width of 1000 read back as 1001
  // sets no flag, while 1002 sets kSnapWidth.
  if (std::abs(height - (old.bottom - old.top)) > 1) flags |= kSnapHeight;
  if (std::abs(width - (old.right - old.left)) > 1) flags |= kSnapWidth;
  snapToGrid(&r, flags);
  HWND designer = layoutState().designer;
  // Clamping follows snapping, since the snap may move the rectangle. The dialog stands in when
  // there is no designer window.
  clampObjectRect(designer && IsWindow(designer) ? designer : dialog, &r);
  storeObjectRect(o, r);
  repaintDesigner();
  // Remembered for positionInit, which starts the next text of this kind here when the dialog
  // comes from the menu.
  if (const int slot = positionedSlot(o.kind); slot >= 0) s.positioned[slot] = r;
  return true;
}

void positionInit(HWND dialog) {
  LayoutEditState& s = layoutState();
  CENTERDLG(dialog);
  const LayoutObject o = s.target;
  std::optional<RECT> current = objectRect(o);
  if (!current) return;
  const int slot = positionedSlot(o.kind);
  // Opened from the menu, the dialog moves the text to the place last used for its kind and keeps
  // its size: a text 500 wide with a remembered left of 1000 gets a right of 1500. The move is
  // stored here, before a button is pressed.
  if (s.fromMenu && slot >= 0) {
    const RECT was = *current;
    const RECT to = s.positioned[slot];
    storeObjectRect(o, RECT{to.left, to.top, int16_t(to.left + was.right - was.left),
                            int16_t(to.top + was.bottom - was.top)});
    // Read again so that the fields show the rectangle as it was stored.
    current = objectRect(o);
  }
  const RECT r = *current;
  const int unit = iMeasureUnit();
  _SETDLGITEMLOGICAL(dialog, IDC_POS_HORIZONTAL, r.left, 4, unit);
  _SETDLGITEMLOGICAL(dialog, IDC_POS_VERTICAL, r.top, 4, unit);
  _SETDLGITEMLOGICAL(dialog, IDC_POS_WIDTH, r.right - r.left, 4, unit);
  _SETDLGITEMLOGICAL(dialog, IDC_POS_HEIGHT, r.bottom - r.top, 4, unit);
  if (o.kind == kKindFormField || isColumnKind(o.kind))
    for (int id : {IDC_POS_WIDTH, IDC_POS_HEIGHT, IDC_POS_SIZE_GROUP, IDC_POS_WIDTH_LABEL, IDC_POS_HEIGHT_LABEL})
      EnableWindow(GetDlgItem(dialog, id), FALSE);
}

}  // namespace

// ---- Define Text -------------------------------------------------------------------------------

BOOL EDITTEXTOBJECTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  LayoutEditState& s = layoutState();
  switch (message) {
    case WM_INITDIALOG:
      CENTERDLG(dialog);
      // The limit matches the buffer in itemText, which would cut a longer text.
      SendDlgItemMessage(dialog, IDC_TEXT_EDIT, EM_LIMITTEXT, kMaxTextLength, 0);
      if (s.editing) {
        const std::string text(textOf(objectText(s.target)));
        SetDlgItemText(dialog, IDC_TEXT_EDIT, text.c_str());
        // Selects the whole text, so that typing replaces it.
        SendDlgItemMessage(dialog, IDC_TEXT_EDIT, EM_SETSEL, 0, MAKELPARAM(0, 32767));
      } else {
        EnableWindow(GetDlgItem(dialog, IDC_DELETE), FALSE);
      }
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
          EndDialog(dialog, defineTextOk(dialog) ? 1 : 0);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case IDC_DELETE:
          if (s.editing) defineTextDelete(dialog);
          // Delete answers 0 like Cancel, so the caller cannot tell the two apart by the result.
          EndDialog(dialog, 0);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

int runDefineTextDialog(HWND owner) {
  const int result = DialogBox(moduleState().module_instance, MAKEINTRESOURCE(IDD_DEFINE_TEXT), owner,
                               EDITTEXTOBJECTDLGPROC);
  // DialogBox answers -1 when the dialog cannot be made; that counts as 0 too.
  return result == 1 ? 1 : 0;
}

// ---- Edit --------------------------------------------------------------------------------------

BOOL SELECTDEFINEOBJECTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The procedure works on the list that runEditObjectDialog has set, and declines messages while
  // there is none.
  if (!moduleState().openDialogs.objects) return FALSE;
  EditList& e = *moduleState().openDialogs.objects;
  LayoutEditState& s = layoutState();
  switch (message) {
    case WM_INITDIALOG:
      CENTERDLG(dialog);
      SetWindowText(dialog, loadString(editCaption(e.kind)).c_str());
      fillEditList(dialog, e);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case IDC_OBJECT_LIST:
          if (HIWORD(lParam) == LBN_DBLCLK) editDefinition(dialog, e);
          return TRUE;
        case IDC_EDIT_DEFINITION:
          editDefinition(dialog, e);
          return TRUE;
        case IDC_EDIT_POSITION: {
          const int i = chosenIndex(dialog);
          if (i < 0 || i >= int(e.objects.size())) {
            // Without a chosen line there is nothing to position, and the dialog ends as with OK.
            EndDialog(dialog, 1);
            return TRUE;
          }
          s.editListIndex = i;
          s.target = e.objects[size_t(i)];
          runPositionDialog(dialog);
          fillEditList(dialog, e);  // the object may have moved in the order
          return TRUE;
        }
      }
      return FALSE;
  }
  return FALSE;
}

int runEditObjectDialog(HWND owner, int kind) {
  LayoutEditState& s = layoutState();
  clearSelection(s.designer);
  s.editListIndex = -1;
  const ModuleState& m = moduleState();
  if (objectsOfKind(kind).empty()) {
    // The message number is the base plus the kind, so the strings must stay in the order of the
    // kinds.
    _PRINTERROR(owner, m.module_instance, m.caption, UINT(IDS_NOTHING_TO_EDIT + kind), MB_ICONEXCLAMATION);
    return 0;
  }
  EditList e;
  e.kind = kind;
  // The list lives on this function's stack, so the pointer to it must be put back before
  // returning. Keeping the outer one allows a nested run.
  EditList* outer = moduleState().openDialogs.objects;
  moduleState().openDialogs.objects = &e;
  const int result = DialogBox(m.module_instance, MAKEINTRESOURCE(IDD_EDIT_OBJECTS), owner,
                               SELECTDEFINEOBJECTDLGPROC);
  moduleState().openDialogs.objects = outer;
  s.editListIndex = -1;
  return result == 1 ? 1 : 0;
}

// ---- Position ----------------------------------------------------------------------------------

PositionLimits positionLimits(int kind, const REPORTDEF& report) {
  const PageDefaults& d = pageDefaults();
  // A page size of 0 means none is set, and the default page is used.
  const int pageWidth = report.pageWidth ? report.pageWidth : d.width;
  const int pageHeight = report.pageHeight ? report.pageHeight : d.height;
  const int across = pageWidth - report.leftMargin - report.rightMargin;
  const int down = pageHeight - report.topMargin - report.bottomMargin;
  // Margins that leave no room would give a limit of zero or less; the whole page is the limit
  // then. A page 12240 wide with margins of 1440 on both sides allows 9360.
  auto orWidth = [&](int v) { return v > 0 ? v : pageWidth; };
  auto orHeight = [&](int v) { return v > 0 ? v : pageHeight; };
  const bool formText = kind == kKindFormText || kind == kKindMemoField;
  PositionLimits l{};
  l.horizontal = orWidth(across);
  if (kind == kKindHeaderText || kind == kKindFooterText || kind == kKindFooterField)
    l.vertical = kHeaderPaneHeight;
  else if (kind == kKindFormText || kind == kKindFormField || kind == kKindMemoField)
    l.vertical = orHeight(down - 1440);
  else
    l.vertical = pageHeight;
  l.width = formText ? orWidth(across) : pageWidth;
  l.height = formText ? 9 * 1440 : pageHeight;
  return l;
}

BOOL EDITOBJECTPOSITIONDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      positionInit(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
          // A refused value leaves the dialog open for another try.
          if (positionOk(dialog)) EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

int runPositionDialog(HWND owner) {
  LayoutEditState& s = layoutState();
  if (!objectRect(s.target)) return 0;
  // Opened from the menu, the dialog leaves the present selection alone.
  if (!s.fromMenu) clearSelection(s.designer);
  const int result = DialogBox(moduleState().module_instance, MAKEINTRESOURCE(IDD_POSITION), owner,
                               EDITOBJECTPOSITIONDLGPROC);
  return result == 1 ? 1 : 0;
}

}  // namespace kvdbmn
