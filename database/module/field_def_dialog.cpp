// "Define Field". A changed field is added as a new field and checked; only when the
// checks pass does the old one go, so a refused change, or a pool that cannot take the new
// definition, leaves the field as it was.
#include "field_def_dialog.h"

#include <kvutil.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "formula/formula.h"
#include "index_table.h"
#include "layout_design_ids.h"
#include "layout_editing.h"
#include "module_ids.h"
#include "module_state.h"

namespace kvdbmn {

// What the field was when the dialog opened, to put back.
struct FieldBefore {
  std::string name;
  uint8_t type = kCharacter;
  int size = 10;
  int decimals = 0;
  std::string qualifier;
};

// Lives on the stack of runFieldDefDialog and is reached by the dialog procedure through
// openDialogs.field. The edit handles are kept so that the digit filter can be taken off again.
struct FieldDialog {
  bool editing = false;
  FieldBefore previous;
  HWND sizeEdit = 0;
  HWND decimalsEdit = 0;
};

namespace {

constexpr int kMaxQualifier = 40;
// The list position in the type box is used directly as the type code, so the strings from
// IDS_TYPE_CHARACTER on must follow the order of the codes.
constexpr int kTypes = 5;



// What the user entered.
struct Entry {
  std::string name;
  std::string qualifier;
  int size = 0;
  int decimals = 0;  // lines for a memo field
  uint8_t type = kCharacter;
};

std::string itemText(HWND dialog, int control) {
  char text[64] = {};
  GetDlgItemText(dialog, control, text, sizeof text);
  return text;
}

int itemNumber(HWND dialog, int control) {
  const std::string t = itemText(dialog, control);
  // An empty edit counts as 0. More than six characters give 99999 without conversion, a value
  // that checkEntry refuses as a size.
  if (t.empty() || t.size() > 6) return t.empty() ? 0 : 99999;
  return std::atoi(t.c_str());
}

// Looks the object up from the stored reference each time, because adding or deleting a field can
// leave an earlier pointer stale.
FIELDOBJ* editedField() { return objectField(layoutState().target); }

uint8_t chosenType(HWND dialog) {
  const LRESULT i = SendDlgItemMessage(dialog, IDC_FIELD_TYPE, CB_GETCURSEL, 0, 0);
  // With no selection the list answers a negative value, which falls back to character.
  return i >= 0 && i < kTypes ? uint8_t(i) : uint8_t(kCharacter);
}

Entry readEntry(HWND dialog) {
  Entry e;
  // Cut to the same lengths that initDialog sets as edit limits, then put in upper case. The
  // unsigned char cast is needed because toupper is undefined for negative values.
  e.name = itemText(dialog, IDC_FIELD_NAME).substr(0, kNameLength);
  for (char& ch : e.name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  e.qualifier = itemText(dialog, IDC_FIELD_QUALIFIER).substr(0, kMaxQualifier);
  e.size = itemNumber(dialog, IDC_FIELD_SIZE);
  e.decimals = itemNumber(dialog, IDC_FIELD_DECIMALS);
  e.type = chosenType(dialog);
  // Leftover text in the disabled decimals edit must not count for types without decimals or
  // lines.
  if (e.type != kNumeric && e.type != kMemo) e.decimals = 0;
  return e;
}

// The object a field of this entry gets at the top left.
RECT objectRectFor(const Entry& e, POINT topLeft) {
  const LayoutEditState& s = layoutState();
  // A memo has at least one line. With cells of 120 x 240 twips, a memo of size 30 and 3 lines is
  // 31 * 120 = 3720 wide and 120 + 720 plus one pixel high. Other types get the height of one
  // line.
  const int lines = std::max(1, e.decimals);
  const int height = e.type == kMemo ? s.lineHeight / 2 + lines * s.lineHeight + pixelTwips()
                                     : s.lineHeight / 2 + s.lineHeight + pixelTwips();
  return RECT{topLeft.x, topLeft.y, int16_t(topLeft.x + (std::min(e.size, 254) + 1) * s.charWidth),
              int16_t(topLeft.y + height)};
}

// Enables size and decimals as the type allows and names the decimals edit.
void showTypeRules(HWND dialog, uint8_t type) {
  EnableWindow(GetDlgItem(dialog, IDC_FIELD_SIZE), type != kDate && type != kLogical);
  // The one edit serves numeric fields as decimals and memo fields as lines, so its label changes
  // with the type.
  EnableWindow(GetDlgItem(dialog, IDC_FIELD_DECIMALS), type == kNumeric || type == kMemo);
  char label[40] = {};
  LoadString(moduleState().module_instance, type == kMemo ? IDS_LABEL_LINES : IDS_LABEL_DECIMALS, label,
             sizeof label);
  SetDlgItemText(dialog, IDC_FIELD_DECIMALS_LABEL, label);
}

// Choosing a type overwrites size and decimals with that type's defaults, whatever had been typed.
void typeChosen(HWND dialog) {
  const uint8_t type = chosenType(dialog);
  int size = 10, decimals = 0;
  defaultFieldSize(type, &size, &decimals);
  SetDlgItemInt(dialog, IDC_FIELD_SIZE, UINT(size), FALSE);
  SetDlgItemInt(dialog, IDC_FIELD_DECIMALS, UINT(decimals), FALSE);
  showTypeRules(dialog, type);
}

uint8_t typeOfLetter(char letter) {
  switch (letter) {
    case 'N': return kNumeric;
    case 'D': return kDate;
    case 'L': return kLogical;
    case 'M': return kMemo;
    // Unknown letters are treated as character fields.
    default: return kCharacter;
  }
}

void initDialog(HWND dialog, FieldDialog& d) {
  CENTERDLG(dialog);
  const HGDIOBJ fixed = GetStockObject(SYSTEM_FIXED_FONT);
  for (int id = 107; id <= 111; ++id) SendDlgItemMessage(dialog, id, WM_SETFONT, WPARAM(fixed), 0);
  for (int id = IDC_FIELD_NAME; id <= IDC_FIELD_QUALIFIER; ++id)
    SendDlgItemMessage(dialog, id, WM_SETFONT, WPARAM(fixed), 0);
  HWND types = GetDlgItem(dialog, IDC_FIELD_TYPE);
  for (int i = 0; i < kTypes; ++i) {
    char text[40] = {};
    LoadString(moduleState().module_instance, UINT(IDS_TYPE_CHARACTER + i), text, sizeof text);
    SendMessage(types, CB_ADDSTRING, 0, LPARAM(text));
  }
  SendDlgItemMessage(dialog, IDC_FIELD_NAME, EM_LIMITTEXT, kNameLength, 0);
  SendDlgItemMessage(dialog, IDC_FIELD_QUALIFIER, EM_LIMITTEXT, kMaxQualifier, 0);
  d.sizeEdit = GetDlgItem(dialog, IDC_FIELD_SIZE);
  d.decimalsEdit = GetDlgItem(dialog, IDC_FIELD_DECIMALS);
  // The filter is undone by restoreEdits, which runs both before the dialog ends and on
  // WM_DESTROY.
  takeDigitsOnly(d.sizeEdit);
  takeDigitsOnly(d.decimalsEdit);

  // If the field can no longer be found, the dialog is set up as for a new one, with Delete
  // greyed.
  FIELDOBJ* field = d.editing ? editedField() : nullptr;
  if (!field) {
    SendMessage(types, CB_SETCURSEL, kCharacter, 0);
    SetDlgItemInt(dialog, IDC_FIELD_SIZE, 10, FALSE);
    SetDlgItemInt(dialog, IDC_FIELD_DECIMALS, 0, FALSE);
    showTypeRules(dialog, kCharacter);
    EnableWindow(GetDlgItem(dialog, IDC_DELETE), FALSE);
    return;
  }
  const DBFIELDDEF* def = fieldDef(field->fieldNumber);
  // Recorded from the stored definition before anything is edited; cancelField puts these values
  // back.
  FieldBefore& p = d.previous;
  p.name = fieldName(def);
  p.type = def ? typeOfLetter(def->type) : uint8_t(kCharacter);
  p.size = def ? def->width : 10;
  p.decimals = def ? def->decimals : 0;
  const char* q = qualifierText(field);
  p.qualifier = q ? q : "";
  int size = p.size, decimals = p.decimals;
  if (p.type == kMemo) {
    const LayoutEditState& s = layoutState();
    // A memo's shown size comes from its rectangle, undoing objectRectFor: (3720 - 120) / 120
    // gives 30 columns, and with a pixel of 15 twips (855 - 120) / 240 gives 3 lines, the pixel
    // being lost in the division.
    size = (field->rect.right - field->rect.left - s.charWidth) / std::max(1, s.charWidth);
    decimals = (field->rect.bottom - field->rect.top - s.lineHeight / 2) / std::max(1, s.lineHeight);
  }
  SetDlgItemText(dialog, IDC_FIELD_NAME, p.name.c_str());
  SendMessage(types, CB_SETCURSEL, p.type, 0);
  SetDlgItemInt(dialog, IDC_FIELD_SIZE, UINT(std::max(0, size)), FALSE);
  SetDlgItemInt(dialog, IDC_FIELD_DECIMALS, UINT(std::max(0, decimals)), FALSE);
  SetDlgItemText(dialog, IDC_FIELD_QUALIFIER, p.qualifier.c_str());
  showTypeRules(dialog, p.type);
}

void restoreEdits(FieldDialog& d) {
  releaseDigitsOnly(d.sizeEdit);
  releaseDigitsOnly(d.decimalsEdit);
  // Clearing the handles makes a second call harmless, as happens when WM_DESTROY follows
  // endDialog.
  d.sizeEdit = d.decimalsEdit = 0;
}

void endDialog(HWND dialog, FieldDialog& d, int result) {
  restoreEdits(d);
  EndDialog(dialog, result);
}

// The checks in their order: 0, or the string to show and the edit to put the focus on.
struct Refusal {
  UINT string = 0;
  int control = 0;
};
// Reports the first failure in the order name, qualifier, size, decimals. It runs after the field
// was added, because the name check takes the new object; an empty qualifier is allowed.
Refusal checkEntry(const Entry& e, const FIELDOBJ* added) {
  if (checkFieldName(added, e.name) < 0) return {IDS_BAD_FIELD_NAME, IDC_FIELD_NAME};
  if (!e.qualifier.empty() &&
      (!qualifierFitsName(e.name, e.qualifier) || checkQualifier(e.qualifier.c_str()) != 0))
    return {IDS_BAD_QUALIFIER, IDC_FIELD_QUALIFIER};
  // Numeric fields may be up to 18 wide and the others up to 254. Zero is refused, as is a size
  // for which storedFieldWidth answers 0.
  if ((e.type == kNumeric && e.size > 18) || e.size > 254 || e.size == 0 ||
      storedFieldWidth(e.type, e.size) == 0)
    return {e.type == kNumeric ? UINT(IDS_BAD_NUMERIC_SIZE) : UINT(IDS_BAD_SIZE), IDC_FIELD_SIZE};
  // Decimals need two more places in the size: with 2 decimals a size of 4 passes and 3 is
  // refused.
  if (e.type == kNumeric && e.decimals > 0 && e.size < e.decimals + 2) return {IDS_SIZE_TOO_SMALL, IDC_FIELD_SIZE};
  return {};
}

void refuse(HWND dialog, const Refusal& r) {
  const ModuleState& m = moduleState();
  MessageBeep(0);
  _PRINTERROR(dialog, m.module_instance, m.caption, r.string, MB_ICONEXCLAMATION);
  HWND edit = GetDlgItem(dialog, r.control);
  SetFocus(edit);
  // Selects the whole text so that typing replaces it; start and end are packed into lParam.
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 32767));
}

// Moves a field to the last field number without allocating: the table entries after it
// move down one place, and so do the numbers of their objects and indexes.
void moveFieldToLast(FIELDOBJ* field) {
  DBCONTEXT& c = dbContext();
  const int from = field->fieldNumber, last = c.fields - 1;
  DBFIELDDEF* table = fieldDef(0);
  // A field that is already last needs no move.
  if (!table || from >= last) return;
  // Copied out first, because the memmove overwrites this entry. With 5 fields and from = 1,
  // entries 2 to 4 move to 1 to 3 and the copy goes into 4.
  const DBFIELDDEF moved = table[from];
  std::memmove(table + from, table + from + 1, size_t(last - from) * sizeof(DBFIELDDEF));
  table[last] = moved;
  for (FIELDOBJ* o = firstFieldObject(); o; o = nextFieldObject(o))
    if (o != field && o->fieldNumber > from) --o->fieldNumber;
  field->fieldNumber = int16_t(last);
  // Indexes are counted from 1. Each must follow its field's new number, or it would refer to a
  // neighbouring field.
  for (int i = 1; i <= c.indexes; ++i) {
    INDEXDESC* d = indexDesc(i);
    if (!d) continue;
    if (d->fieldNumber == from) d->fieldNumber = int16_t(last);
    else if (d->fieldNumber > from) --d->fieldNumber;
  }
}

// OK: true when the dialog may end.
bool acceptField(HWND dialog, FieldDialog& d) {
  LayoutEditState& s = layoutState();
  DBCONTEXT& c = dbContext();
  const ModuleState& m = moduleState();
  const Entry e = readEntry(dialog);
  // The handle is kept because pointers into the pool may not survive addField or deleteField; the
  // code below fetches them afresh from the handles. For a new field it is 0 and the old pointer
  // comes out null.
  const MEMHANDLE oldHandle = d.editing ? s.target.handle : 0;
  FIELDOBJ* old = d.editing ? editedField() : nullptr;
  // A changed field keeps its corner; a new one starts where the user placed it.
  const POINT topLeft = old ? POINT{old->rect.left, old->rect.top}
                            : POINT{s.placingRect.left, s.placingRect.top};
  RECT r = objectRectFor(e, topLeft);
  // A memo's entered size affects its rectangle alone, so its stored width does not depend on it.
  // Other sizes are clamped to fit the byte: 300 is added as 255, but checkEntry still sees 300
  // and refuses it.
  const uint8_t width = e.type == kMemo ? storedFieldWidth(kMemo, 10) : uint8_t(std::clamp(e.size, 0, 255));
  const uint8_t decimals = e.type == kNumeric ? uint8_t(std::clamp(e.decimals, 0, 255)) : 0;

  if (const int status = addField(e.type, e.name, e.qualifier, width, r, decimals); status != 0) {
    _GLOBALALLOCATEERROR(m.caption, WORD(status));
    SetFocus(GetDlgItem(dialog, IDC_FIELD_NAME));
    return false;  // nothing changed
  }
  // Relies on addField giving the new field the last number.
  const MEMHANDLE addedHandle = fieldObjectHandle(findFieldByNumber(c.fields - 1));
  // While the entry is checked, the old field's name is hidden, so that neither the name
  // check nor the qualifier's field names meet the field being replaced.
  char hiddenName[sizeof(DBFIELDDEF::name)] = {};
  if (old = poolObject<FIELDOBJ>(oldHandle); old) {
    DBFIELDDEF* def = fieldDef(old->fieldNumber);
    std::memcpy(hiddenName, def->name, sizeof hiddenName);
    def->name[0] = '\0';
  }
  const Refusal refusal = checkEntry(e, poolObject<FIELDOBJ>(addedHandle));
  // The name goes back whatever the checks found, before either branch uses the old field.
  if (old = poolObject<FIELDOBJ>(oldHandle); old)
    std::memcpy(fieldDef(old->fieldNumber)->name, hiddenName, sizeof hiddenName);

  FIELDOBJ* added = poolObject<FIELDOBJ>(addedHandle);
  if (refusal.string) {
    // Removing the trial field leaves the old one in place. It is then clamped to the window and
    // renumbered as the last field, the number the replacement would have had.
    deleteField(added);
    if (old = poolObject<FIELDOBJ>(oldHandle); old) {
      RECT back = old->rect;
      clampObjectRect(dialog, &back);
      moveFieldObject(poolObject<FIELDOBJ>(oldHandle), back);
      moveFieldToLast(poolObject<FIELDOBJ>(oldHandle));
    }
    refuse(dialog, refusal);
    return false;
  }
  if (old) {
    // The index goes with the field, unless the new type cannot be indexed.
    if (INDEXDESC* index = indexOfField(old->fieldNumber); index && e.type != kLogical && e.type != kMemo) {
      // Must happen before the old field is deleted: once the index names the new field, it no
      // longer goes with the old one. Type, key length and record offset are taken over too, as
      // they may all have changed.
      index->fieldNumber = added->fieldNumber;
      index->typeCode = e.type;
      index->keyLength = uint16_t(std::min(fieldDisplayWidth(added), kMaxKeyLength));
      index->recordOffset = added->recordOffset;
    }
    deleteField(old);
    // Fetched again because the deletion may have moved the object.
    added = poolObject<FIELDOBJ>(addedHandle);
  }
  clampObjectRect(dialog, &r);
  moveFieldObject(added, r);
  // Later edits and the dialog's own lookups must refer to the replacement, since the old
  // reference no longer names a field.
  s.target = fieldObjectRef(added);
  if (s.designer) InvalidateRect(s.designer, nullptr, TRUE);
  return true;
}

void cancelField(FieldDialog& d) {
  LayoutEditState& s = layoutState();
  FIELDOBJ* field = d.editing ? editedField() : nullptr;
  // Cancelling a new field has nothing to undo.
  if (!field) return;
  const FieldBefore& p = d.previous;
  reapplyField(field, p.type, p.name, p.qualifier, uint8_t(p.size), uint8_t(p.decimals));
  // Looked up again, since reapplyField may have changed what the reference leads to.
  field = editedField();
  // For a memo the recorded size is the stored width, not the columns on screen, so its rectangle
  // is left alone. Other types get size + 1 characters, as in objectRectFor: size 10 gives 11.
  if (field && p.type != kMemo) {
    const RECT r{field->rect.left, field->rect.top, int16_t(field->rect.left + (p.size + 1) * s.charWidth),
                 int16_t(field->rect.top + s.lineHeight + s.lineHeight / 2 + 1)};
    moveFieldObject(field, r);
  }
  if (s.designer) InvalidateRect(s.designer, nullptr, TRUE);
}

void deleteEditedField() {
  LayoutEditState& s = layoutState();
  if (FIELDOBJ* field = editedField()) deleteField(field);
  // Clears every reference the layout state holds to the deleted object, so that painting and
  // further editing do not look for it.
  s.target = {};
  s.selected = {};
  s.editListIndex = -1;
  if (s.designer) InvalidateRect(s.designer, nullptr, TRUE);
}

}  // namespace

// Accepts a qualifier that starts with '=' or that repeats the field's name, in either case,
// directly followed by a comparison sign. For AGE, "age>30" fits, while "AGES>30" fails because S
// stands where the sign should be.
bool qualifierFitsName(std::string_view name, std::string_view q) {
  if (!q.empty() && q[0] == '=') return true;
  // The text must be longer than the name, which also makes reading the sign after it valid.
  if (name.empty() || q.size() <= name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(q[i])) != std::toupper(static_cast<unsigned char>(name[i])))
      return false;
  const char op = q[name.size()];
  return op == '=' || op == '>' || op == '<';
}

void takeDigitsOnly(HWND edit) {
  if (!edit) return;
  // Taking off an earlier filter first keeps GETNUMBERPROC from being saved as the edit's own
  // procedure, which would make it call itself without end.
  releaseDigitsOnly(edit);
  // Saved before the switch, so that GETNUMBERPROC finds the original procedure from its first
  // message on.
  moduleState().digitEdits.push_back({edit, WNDPROC(GetWindowLongPtr(edit, GWL_WNDPROC))});
  SetWindowLongPtr(edit, GWL_WNDPROC, LONG_PTR(&GETNUMBERPROC));
}

void releaseDigitsOnly(HWND edit) {
  auto it = std::find_if(moduleState().digitEdits.begin(), moduleState().digitEdits.end(), [edit](const auto& e) { return e.first == edit; });
  if (it == moduleState().digitEdits.end()) return;
  // A window already destroyed has no procedure to restore, but its entry is still removed, so
  // that a later window with the same handle does not match it.
  if (IsWindow(edit)) SetWindowLongPtr(edit, GWL_WNDPROC, LONG_PTR(it->second));
  moduleState().digitEdits.erase(it);
}

LRESULT GETNUMBERPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC own = nullptr;
  for (const auto& [edit, proc] : moduleState().digitEdits)
    if (edit == window) own = proc;
  // A window without an entry has no original procedure to pass on to.
  if (!own) return DefWindowProc(window, message, wParam, lParam);
  // Swallows typed characters other than digits and Backspace by answering 0; everything else
  // reaches the edit's own procedure.
  if (message == WM_CHAR && !(wParam >= '0' && wParam <= '9') && wParam != VK_BACK) return 0;
  return CallWindowProc(own, window, message, wParam, lParam);
}

BOOL FIELDDEFDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Without a running dialog's state there is nothing to work on, so the message is left to the
  // default handling.
  if (!moduleState().openDialogs.field) return FALSE;
  FieldDialog& d = *moduleState().openDialogs.field;
  switch (message) {
    case WM_INITDIALOG:
      initDialog(dialog, d);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDC_FIELD_TYPE:
          // The notification code is in the high word of lParam; other notifications from the list
          // are ignored.
          if (HIWORD(lParam) == CBN_SELCHANGE) typeChosen(dialog);
          return TRUE;
        case IDOK:
          // A refused entry leaves the dialog open, with the focus on the edit to correct.
          if (acceptField(dialog, d)) endDialog(dialog, d, 1);
          return TRUE;
        case IDCANCEL:
          cancelField(d);
          endDialog(dialog, d, 0);
          return TRUE;
        case IDC_DELETE:
          if (!d.editing) return TRUE;
          deleteEditedField();
          // Ends with the same result as OK, so the caller cannot tell a deletion from an accepted
          // change by the result alone.
          endDialog(dialog, d, 1);
          return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      restoreEdits(d);
      return FALSE;
  }
  return FALSE;
}

int runFieldDefDialog(HWND owner) {
  LayoutEditState& s = layoutState();
  FieldDialog d;
  // Editing needs both the flag and a field that can still be found; otherwise the dialog defines
  // a new field.
  d.editing = s.editing && editedField() != nullptr;
  // The previous pointer is put back afterwards, so a dialog opened inside another does not cut
  // the outer one off from its state. DialogBox returns after the dialog has closed, so d outlives
  // its use.
  FieldDialog* outer = moduleState().openDialogs.field;
  moduleState().openDialogs.field = &d;
  const int result = DialogBox(moduleState().module_instance, "FIELDDEFS", owner, FIELDDEFDLGPROC);
  moduleState().openDialogs.field = outer;
  // A dialog that could not be created answers -1, which counts as cancelled here.
  return result == 1 ? 1 : 0;
}

}  // namespace kvdbmn
