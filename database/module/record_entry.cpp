// The record entry window: the current record shown on the form, field by field in edits
// that move in form order, checked before the caret leaves them, and saved only when the
// record changed.
#include "record_entry.h"

#include <kvdbw.h>
#include <kvutil.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "date_display.h"
#include "form_order.h"
#include "formula.h"
#include "layout_objects.h"
#include "module_boxes.h"
#include "module_ids.h"
#include "module_state.h"
#include "record_access.h"
#include "window_procs.h"

namespace kvdbmn {

namespace {


constexpr int kFormWidthInches = 8;
constexpr int kFormHeightInches = 10;

// Strings of the record entry.
constexpr UINT kStringInvalidNumber = 315;
constexpr UINT kStringQualifierFailed = 316;
constexpr UINT kStringInvalidDate = 317;
constexpr UINT kStringReenter = 346;
constexpr UINT kStringTrueLetters = 580;
constexpr UINT kStringFalseLetters = 581;

// A setting without a decimal sign falls back to the point, so callers always get a usable
// character.
char decimalSign() { return intlDate().decimal ? intlDate().decimal : '.'; }

// Form objects are packed: their rectangles are copied out, never bound in place.
template <typename Object>
RECT rectOf(const Object* object) {
  RECT r;
  std::memcpy(&r, reinterpret_cast<const char*>(object) + offsetof(Object, rect), sizeof r);
  return r;
}

const DBFIELDDEF* definitionOf(const FIELDOBJ* field) { return field ? fieldDef(field->fieldNumber) : nullptr; }

// A field without a definition counts as a character field, so callers need no null check of their
// own.
char typeOf(const FIELDOBJ* field) {
  const DBFIELDDEF* d = definitionOf(field);
  return d ? d->type : 'C';
}

std::string editText(HWND edit) {
  const int length = GetWindowTextLength(edit);
  // One byte more than the length, for the terminator GetWindowText writes. The reported length
  // may exceed the real one, so the string is cut at the terminator afterwards.
  std::string text(size_t(std::max(length, 0)) + 1, '\0');
  GetWindowText(edit, text.data(), int(text.size()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// Sets an edit's text as the window does when it shows values: not an edit by the user.
void showText(HWND edit, const std::string& text) {
  // UPDATEWINPROC takes EN_CHANGE for typing unless displaying is set. The former value is put
  // back rather than false, because showRecord and pasteRecord hold the flag across many such
  // calls.
  const bool was = recordEntry().displaying;
  recordEntry().displaying = true;
  SetWindowText(edit, text.c_str());
  recordEntry().displaying = was;
}

void selectAll(HWND edit) { SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 32767)); }

// The position found here is at once the field's place in the form order, in edits and in rules,
// and the edit's control id.
int formIndexOf(HWND edit) {
  for (size_t i = 0; i < recordEntry().edits.size(); ++i)
    if (recordEntry().edits[i] == edit) return int(i);
  return -1;
}

// Rule kind 2 is a computed field and kind 1 a condition that checkField tests. Any index may be
// passed: one out of range counts as not computed.
bool isComputed(int i) {
  return i >= 0 && size_t(i) < recordEntry().rules.size() && recordEntry().rules[size_t(i)].kind == 2;
}

// Numbers as the engine stores them take "." as their decimal sign.
std::string toEngineNumber(std::string text) {
  // With a comma as the decimal sign, "12,5" becomes "12.5". fromEngineNumber goes the other way.
  const char sign = decimalSign();
  if (sign != '.') std::replace(text.begin(), text.end(), sign, '.');
  return text;
}

std::string fromEngineNumber(std::string text) {
  const char sign = decimalSign();
  if (sign != '.') std::replace(text.begin(), text.end(), '.', sign);
  return text;
}

// A number normalised to the field's width and decimals; false when it is not a number.
bool normalisedNumber(const DBFIELDDEF* d, const std::string& typed, std::string* stored) {
  std::string text = toEngineNumber(cleanNumberText(typed, decimalSign()));
  // The spare byte is for a terminator. Exactly width bytes are handed on, so the result fits the
  // field's place in the record. On failure the caller's string is left untouched.
  std::vector<char> field(size_t(d->width) + 1, '\0');
  if (_DBATOFLD(text.data(), d->width, d->decimals, field.data()) != DB_OK) return false;
  stored->assign(field.data(), d->width);
  return true;
}

std::string numberDisplay(std::string stored) {
  while (!stored.empty() && stored.front() == ' ') stored.erase(stored.begin());
  while (!stored.empty() && stored.back() == ' ') stored.pop_back();
  // A blank number field is shown as zero.
  if (stored.empty()) return "0";
  return fromEngineNumber(cleanNumberText(stored, '.'));
}

std::string storedBytes(DBCONTEXT* c, const FIELDOBJ* field) {
  const DBFIELDDEF* d = definitionOf(field);
  // A field that would reach beyond the record gives an empty string, so a definition that does
  // not fit the open record reads nothing outside the buffer. putBytes has the same guard.
  if (!d || size_t(field->recordOffset) + d->width > c->recordLength) return {};
  return std::string(recordBuffer(c) + field->recordOffset, d->width);
}

void putBytes(DBCONTEXT* c, const FIELDOBJ* field, const std::string& bytes) {
  const DBFIELDDEF* d = definitionOf(field);
  if (!d || size_t(field->recordOffset) + d->width > c->recordLength) return;
  char* at = recordBuffer(c) + field->recordOffset;
  // The blanks come first, so a short value is padded and an empty one clears the field. With
  // width 5, "AB" becomes "AB" and three blanks, and longer bytes are cut at the width.
  std::memset(at, ' ', d->width);
  std::memcpy(at, bytes.data(), std::min(bytes.size(), size_t(d->width)));
}

std::string qualifierOf(const FIELDOBJ* field) {
  const char* q = qualifierText(field);
  if (!q) return {};
  // The text may fill its place without a terminator, so its length is bounded.
  return std::string(q, strnlen(q, kQualifierBytes));
}

// The scroll bar ranges: the form's 8 x 10 inches, or its farthest object beyond them.
void setScrollRanges() {
  HWND w = recordEntry().window;
  RECT client{};
  GetClientRect(w, &client);
  recordEntry().visibleLines = client.bottom / std::max(1, recordEntry().lineHeight);
  recordEntry().visibleColumns = client.right / std::max(1, recordEntry().charWidth);
  HDC dc = GetDC(w);
  const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(w, dc);
  const POINT extent = formExtent();
  // 1440 twips make an inch. At 96 dpi the 8 inches are 768 pixels, and an object ending at 14400
  // twips raises that to 960 plus one character of margin.
  const int width = std::max(kFormWidthInches * dpiX, int(long(extent.x) * dpiX / 1440) + recordEntry().charWidth);
  const int height = std::max(kFormHeightInches * dpiY, int(long(extent.y) * dpiY / 1440) + recordEntry().lineHeight);
  // The last position still fills the window: a form 960 pixels high with 16-pixel lines has 60
  // lines, and with 25 visible the range ends at 35.
  recordEntry().vmax = std::max(0, height / std::max(1, recordEntry().lineHeight) - recordEntry().visibleLines);
  recordEntry().hmax = std::max(0, width / std::max(1, recordEntry().charWidth) - recordEntry().visibleColumns);
  // A window that grew has a shorter range, so the old position may lie beyond it. The edits do
  // not follow by themselves, which is why WM_SIZE calls placeEdits after this.
  recordEntry().vpos = std::min(recordEntry().vpos, recordEntry().vmax);
  recordEntry().hpos = std::min(recordEntry().hpos, recordEntry().hmax);
  // The ranges are set without redrawing, and the positions below then draw each bar once.
  SetScrollRange(w, SB_VERT, 0, recordEntry().vmax, FALSE);
  SetScrollRange(w, SB_HORZ, 0, recordEntry().hmax, FALSE);
  SetScrollPos(w, SB_VERT, recordEntry().vpos, TRUE);
  SetScrollPos(w, SB_HORZ, recordEntry().hpos, TRUE);
}

RECT pixelRect(HWND window, const RECT& twips) {
  HDC dc = GetDC(window);
  const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(window, dc);
  // The product is formed as long because it outgrows 16 bits: 14400 twips at 96 dpi already make
  // 1382400 before the division.
  return RECT{int16_t(long(twips.left) * dpiX / 1440), int16_t(long(twips.top) * dpiY / 1440),
              int16_t(long(twips.right) * dpiX / 1440), int16_t(long(twips.bottom) * dpiY / 1440)};
}

void placeEdits() {
  // The edits sit at their form position less the scroll offset, so this must run after every
  // change of hpos or vpos.
  const int dx = recordEntry().hpos * recordEntry().charWidth, dy = recordEntry().vpos * recordEntry().lineHeight;
  for (size_t i = 0; i < recordEntry().edits.size(); ++i) {
    const FIELDOBJ* field = formField(int(i));
    if (!field || !recordEntry().edits[i]) continue;
    const RECT r = pixelRect(recordEntry().window, rectOf(field));
    MoveWindow(recordEntry().edits[i], r.left - dx, r.top - dy, r.right - r.left, r.bottom - r.top, TRUE);
  }
}

void scrollTo(int bar, int position) {
  int& pos = bar == SB_VERT ? recordEntry().vpos : recordEntry().hpos;
  const int max = bar == SB_VERT ? recordEntry().vmax : recordEntry().hmax;
  position = std::clamp(position, 0, max);
  if (position == pos) return;
  // The new position must be stored before placeEdits reads it. The form's texts are painted, not
  // windows, so the whole window is invalidated to move them too.
  pos = position;
  SetScrollPos(recordEntry().window, bar, pos, TRUE);
  placeEdits();
  InvalidateRect(recordEntry().window, nullptr, TRUE);
}

void onScroll(int bar, WPARAM code, LPARAM lParam) {
  // At least one, so that paging still moves in a window smaller than a line or a character.
  const int page = std::max(1, bar == SB_VERT ? recordEntry().visibleLines : recordEntry().visibleColumns);
  int pos = bar == SB_VERT ? recordEntry().vpos : recordEntry().hpos;
  switch (code) {
    case SB_LINEUP: --pos; break;
    case SB_LINEDOWN: ++pos; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBPOSITION:
    // The thumb's position comes in the low word of lParam. The other codes may step outside the
    // range, which scrollTo corrects.
    case SB_THUMBTRACK: pos = LOWORD(lParam); break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = bar == SB_VERT ? recordEntry().vmax : recordEntry().hmax; break;
    default: return;
  }
  scrollTo(bar, pos);
}

// Pages the window until the edit lies inside it, vertically first.
void scrollIntoView(HWND edit) {
  RECT client{}, r{};
  GetClientRect(recordEntry().window, &client);
  // The limit ends a case that would not settle: an edit taller than the window has its top above
  // it after one step and its bottom below it after the next.
  for (int step = 0; step < 200; ++step) {
    GetWindowRect(edit, &r);
    POINT top{r.left, r.top};
    ScreenToClient(recordEntry().window, &top);
    const int height = r.bottom - r.top;
    if (top.y < 0 && recordEntry().vpos > 0) scrollTo(SB_VERT, recordEntry().vpos - std::max(1, recordEntry().visibleLines));
    else if (top.y + height > client.bottom && recordEntry().vpos < recordEntry().vmax)
      scrollTo(SB_VERT, recordEntry().vpos + std::max(1, recordEntry().visibleLines));
    else break;
  }
  for (int step = 0; step < 200; ++step) {
    GetWindowRect(edit, &r);
    POINT top{r.left, r.top};
    ScreenToClient(recordEntry().window, &top);
    const int width = r.right - r.left;
    if (top.x < 0 && recordEntry().hpos > 0) scrollTo(SB_HORZ, recordEntry().hpos - std::max(1, recordEntry().visibleColumns));
    else if (top.x + width > client.right && recordEntry().hpos < recordEntry().hmax)
      scrollTo(SB_HORZ, recordEntry().hpos + std::max(1, recordEntry().visibleColumns));
    else break;
  }
}

void paintForm(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  setTwipsMapping(dc);
  HDC probe = GetDC(window);
  const int dpiX = GetDeviceCaps(probe, LOGPIXELSX), dpiY = GetDeviceCaps(probe, LOGPIXELSY);
  ReleaseDC(window, probe);
  // The scroll offset is turned from pixels back into twips, the unit the texts are drawn in.
  // Three lines of 16 pixels at 96 dpi are 48 pixels, or 720 twips. Painted texts and edits thus
  // move together.
  const int dx = int(long(recordEntry().hpos) * recordEntry().charWidth * 1440 / std::max(1, dpiX));
  const int dy = int(long(recordEntry().vpos) * recordEntry().lineHeight * 1440 / std::max(1, dpiY));
  SetWindowOrg(dc, dx, dy);
  for (TEXTOBJ* t = firstTextObject(formTextHead()); t; t = nextTextObject(t))
    if (t->header == 0) drawTextObjectOn(dc, rectOf(t), textOf(t), false);
  EndPaint(window, &ps);
}

// The text a computed value shows in its edit.
std::string computedDisplay(const FIELDOBJ* field, int type, const char* result, std::string* stored) {
  const DBFIELDDEF* d = definitionOf(field);
  if (!d) return {};
  // A formula without a result shows "*0". The stored string stays empty, which tells recalculate
  // to leave the record's bytes alone.
  if (type < 0) return "*0";
  std::string text;
  if (!computedValueText(d, type, result, &text)) return "*0";
  if (d->type == 'D') return dateToDisplay(text);
  if (d->type == 'N') {
    if (!text.empty() && text.front() == '*') {
      // Too wide: asterisks across the field, the decimal sign at its place.
      std::string stars(d->width, '*');
      // With width 8 and 2 decimals the point goes to position 5, giving "*****.**". The record
      // keeps the point, and the edit shows the user's decimal sign.
      if (d->decimals && d->decimals < d->width) stars[d->width - d->decimals - 1] = '.';
      *stored = stars;
      return fromEngineNumber(stars);
    }
    std::string normal;
    // normalisedNumber expects a number as the user types it, so the engine's point is first
    // changed to the user's sign.
    if (normalisedNumber(d, fromEngineNumber(text), &normal)) *stored = normal;
    return numberDisplay(normal.empty() ? text : normal);
  }
  return text;
}

}  // namespace

RecordEntry& recordEntry() { return moduleState().entry; }

bool recordEntryShown() { return recordEntry().window != 0; }

// The texts a new record starts with: zero with the field's decimals, 1 January 1980 for a date,
// and nothing for the other types.
std::string newRecordValue(const FIELDOBJ* field) {
  const DBFIELDDEF* d = definitionOf(field);
  if (!d) return {};
  if (d->type == 'N') return numberDisplay(d->decimals ? "0." + std::string(d->decimals, '0') : "0");
  if (d->type == 'D') return dateToDisplay("19800101");
  return {};
}

std::string displayForm(DBCONTEXT* c, const FIELDOBJ* field) {
  const DBFIELDDEF* d = definitionOf(field);
  if (!d) return {};
  if (d->type == 'M') {
    // The text is read into the context's memo buffer and returned as a copy, since the next memo
    // read uses the same buffer.
    if (readMemo(c, field) != DB_OK) return {};
    const char* memo = memoBuffer(c);
    return memo ? std::string(memo, strnlen(memo, kMemoBufferBytes)) : std::string();
  }
  std::string bytes = storedBytes(c, field);
  switch (d->type) {
    case 'N': return numberDisplay(bytes);
    case 'D': return dateToDisplay(bytes);  // a blank date stays blank
    default:
      while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\0')) bytes.pop_back();
      return bytes;
  }
}

// Turns an edit's text into the field's bytes, as displayForm does the reverse. A refused text
// leaves the string untouched and sets the number of the message to show.
bool storedForm(const FIELDOBJ* field, const std::string& text, std::string* stored, int* message) {
  const DBFIELDDEF* d = definitionOf(field);
  *message = 0;
  if (!d) return false;
  switch (d->type) {
    case 'N': {
      std::string trimmed = text;
      // Blanks go wherever they stand, so "1 200" is read as 1200. A number left empty is refused,
      // unlike an empty date.
      trimmed.erase(std::remove(trimmed.begin(), trimmed.end(), ' '), trimmed.end());
      if (trimmed.empty() || !normalisedNumber(d, trimmed, stored)) {
        *message = kStringInvalidNumber;
        return false;
      }
      return true;
    }
    case 'D': {
      std::string trimmed = text;
      trimmed.erase(std::remove(trimmed.begin(), trimmed.end(), ' '), trimmed.end());
      if (trimmed.empty()) {
        *stored = std::string(8, ' ');  // an empty date stays empty
        return true;
      }
      std::string date = displayToDate(trimmed);
      if (!checkStoredDate(date)) {
        *message = kStringInvalidDate;
        return false;
      }
      *stored = date;
      return true;
    }
    // A memo has no bytes to give here. saveRecord stores its text by writeMemo, and checkField
    // does not write the empty result to the record.
    case 'M': stored->clear(); return true;
    default: {
      // Cut or padded to the exact width: "AB" in a field of 5 gets three blanks.
      std::string padded = text.substr(0, d->width);
      padded.resize(d->width, ' ');
      *stored = padded;
      return true;
    }
  }
}

// Judges single keys only. "1-2-" passes here, and storedForm decides about the whole value when
// the field is checked.
bool acceptsCharacter(const FIELDOBJ* field, char ch) {
  switch (typeOf(field)) {
    case 'N': return (ch >= '0' && ch <= '9') || ch == decimalSign() || ch == '-';
    case 'D': return ch == intlDate().separator || std::strchr("0123456789-/", ch) != nullptr;
    // The zero character is excluded, and the letters allowed are those of the module's own true
    // and false strings.
    case 'L': return ch && (moduleText(kStringFalseLetters) + moduleText(kStringTrueLetters)).find(ch) != std::string::npos;
    default: return true;
  }
}

// The farthest right and bottom edges in twips. An empty form gives 0, 0, so the scroll ranges
// fall back to the minimum size.
POINT formExtent() {
  POINT far{0, 0};
  for (const FIELDOBJ* f = firstFieldObject(); f; f = nextFieldObject(f)) {
    const RECT r = rectOf(f);
    far.x = std::max<int>(far.x, r.right);
    far.y = std::max<int>(far.y, r.bottom);
  }
  for (TEXTOBJ* t = firstTextObject(formTextHead()); t; t = nextTextObject(t)) {
    if (t->header) continue;
    const RECT r = rectOf(t);
    far.x = std::max<int>(far.x, r.right);
    far.y = std::max<int>(far.y, r.bottom);
  }
  return far;
}

// Converts the text, shows it in its normal form, puts it in the record buffer and then tests the
// field's condition. It returns 1 when the caret may leave. A window that is no field, or a
// computed field, passes unchecked.
int checkField(HWND edit) {
  const int i = formIndexOf(edit);
  const FIELDOBJ* field = formField(i);
  if (!field || isComputed(i)) return 1;
  DBCONTEXT* c = &dbContext();
  const DBFIELDDEF* d = definitionOf(field);
  const std::string text = editText(edit);
  std::string stored;
  int message = 0;
  if (!storedForm(field, text, &stored, &message)) {
    // While recalculate is storing its results, a bad date is refused without a beep or a box.
    if (!(message == kStringInvalidDate && recordEntry().storingComputed)) {
      MessageBeep(0);
      moduleError(UINT(message));
    }
    selectAll(edit);
    return 0;
  }
  if (d->type == 'N') {
    // The normal form replaces the typed one through showText, so this does not count as a change
    // by the user.
    const std::string shown = numberDisplay(stored);
    if (shown != text) showText(edit, shown);
  } else if (d->type == 'D') {
    const std::string shown = dateToDisplay(stored);
    if (shown != text) showText(edit, shown);
  }
  // The formula gets only the context, so the new value must be in the record buffer before the
  // condition is tested. A value that fails is therefore in the buffer as well until it is
  // corrected.
  if (d->type != 'M') putBytes(c, field, stored);
  const FieldRule& rule = recordEntry().rules[size_t(i)];
  // An empty condition accepts every value. Any result other than 1 refuses the field.
  if (rule.kind == 1 && rule.code[0] != kOpEnd && testFormula(c, rule.code) != 1) {
    MessageBeep(0);
    moduleBox(moduleText(kStringQualifierFailed) + qualifierOf(field) + moduleText(kStringReenter),
              MB_OK | MB_ICONSTOP);
    selectAll(edit);
    return 0;
  }
  return 1;
}

// Works in passes, computing a field once the computed fields it refers to are done. If A needs B
// and B stands later in the form, the first pass skips A and computes B, and the second computes
// A.
void recalculate() {
  // Writing the record below may lead back here, and the flag stops that second run.
  if (recordEntry().storingComputed || !recordEntry().window) return;
  DBCONTEXT* c = &dbContext();
  const size_t n = recordEntry().rules.size();
  bool any = false;
  for (FieldRule& r : recordEntry().rules) {
    r.done = false;
    any |= r.kind == 2;
  }
  if (!any) return;
  size_t remaining = 0;
  for (const FieldRule& r : recordEntry().rules) remaining += r.kind == 2;
  size_t passes = 0;
  bool storeNeeded = false;
  std::vector<char> result(kMemoBufferBytes);
  while (remaining) {
    // The count returns to 0 with every field computed, so it exceeds n only after n passes
    // without progress. The remaining fields then wait for one another, and they keep the text
    // they had.
    if (++passes > n) {
      moduleStringBox(355, MB_OK | MB_ICONEXCLAMATION);
      break;
    }
    for (size_t i = 0; i < n; ++i) {
      FieldRule& r = recordEntry().rules[i];
      if (r.kind != 2 || r.done) continue;
      bool blocked = false, self = false;
      for (int j : r.dependencies) {
        // A field naming itself is not held back, or it would never be computed. The user is told
        // about it below, but not while a record is merely being shown.
        if (size_t(j) == i) self = true;
        else if (recordEntry().rules[size_t(j)].kind == 2 && !recordEntry().rules[size_t(j)].done) blocked = true;
      }
      if (blocked) continue;
      const FIELDOBJ* field = formField(int(i));
      if (self && !recordEntry().displaying) {
        char text[256];
        wsprintf(text, moduleText(354).c_str(), fieldName(definitionOf(field)).c_str());
        moduleBox(text, MB_OK | MB_ICONEXCLAMATION);
      }
      const int type = r.code[0] == kOpEnd ? -1 : evaluateFormula(c, r.code, result);
      std::string stored;
      const std::string shown = computedDisplay(field, type, result.data(), &stored);
      if (recordEntry().edits[i]) showText(recordEntry().edits[i], shown);
      // A numeric result is kept in the record, which is saved when it changes a stored value.
      if (typeOf(field) == 'N' && !stored.empty() && stored != storedBytes(c, field)) {
        // Only numbers get here, since computedDisplay fills the stored string for them alone.
        // Results of other types are only shown.
        putBytes(c, field, stored);
        storeNeeded = true;
      }
      r.done = true;
      --remaining;
      passes = 0;
    }
  }
  // A record still being added has no place in the file to overwrite, so its computed values wait
  // for saveRecord to append it.
  if (storeNeeded && !recordEntry().adding && c->active) {
    recordEntry().storingComputed = true;
    writeRecord(c, 0);
    recordEntry().storingComputed = false;
  }
}

void focusFirstEditable() {
  for (size_t i = 0; i < recordEntry().edits.size(); ++i) {
    if (isComputed(int(i)) || !recordEntry().edits[i]) continue;
    selectAll(recordEntry().edits[i]);
    SetFocus(recordEntry().edits[i]);
    return;
  }
  // With no field to edit the window itself takes the focus.
  if (recordEntry().window) SetFocus(recordEntry().window);
}

void focusLastField() {
  for (HWND edit : recordEntry().edits) {
    // The handle must still be among the current edits, so one left from an earlier set is never
    // used.
    if (edit && edit == recordEntry().lastFocus && IsWindow(edit)) {
      SetFocus(edit);
      return;
    }
  }
  focusFirstEditable();
}

void showRecord() {
  DBCONTEXT* c = &dbContext();
  // Held until the computed fields are shown too, so that filling the form does not mark the
  // record as changed and self references bring no box.
  recordEntry().displaying = true;
  recordEntry().memoShown.assign(recordEntry().edits.size(), std::string());
  for (size_t i = 0; i < recordEntry().edits.size(); ++i) {
    const FIELDOBJ* field = formField(int(i));
    if (!field || !recordEntry().edits[i] || isComputed(int(i))) continue;
    const std::string text = displayForm(c, field);
    // The text as loaded is kept, and saveRecord compares with it to see whether the memo must be
    // written.
    if (typeOf(field) == 'M') recordEntry().memoShown[i] = text;
    SetWindowText(recordEntry().edits[i], text.c_str());
  }
  recalculate();
  recordEntry().displaying = false;
  if (moduleState().status_window) InvalidateRect(moduleState().status_window, nullptr, TRUE);
  // Set last, so that the record starts as unchanged whatever happened while it was being shown.
  recordEntry().unchanged = true;
  recordEntry().fieldChanged = false;
}

void newRecordValues() {
  DBCONTEXT* c = &dbContext();
  // Only a record being added may be blanked. Otherwise the buffer still belongs to the current
  // record.
  if (recordEntry().adding && c->recordLength) std::memset(recordBuffer(c), ' ', c->recordLength);
  recordEntry().displaying = true;
  recordEntry().memoShown.assign(recordEntry().edits.size(), std::string());
  for (size_t i = 0; i < recordEntry().edits.size(); ++i)
    if (recordEntry().edits[i]) SetWindowText(recordEntry().edits[i], newRecordValue(formField(int(i))).c_str());
  recordEntry().displaying = false;
  focusFirstEditable();
}

// Returns 0 when stored, -1 when a field was refused and has the focus again, or the status of the
// write that failed.
int saveRecord() {
  DBCONTEXT* c = &dbContext();
  // The starting values of a new record are stored unchecked, so a condition they do not meet
  // cannot stop the append.
  if (!recordEntry().appendingNewValues) {
    for (HWND edit : recordEntry().edits) {
      if (!edit || checkField(edit)) continue;
      selectAll(edit);
      SetFocus(edit);
      return -1;
    }
    // Runs after the checks, because they put the values the formulas need into the buffer.
    recalculate();
  }
  for (size_t i = 0; i < recordEntry().edits.size(); ++i) {
    const FIELDOBJ* field = formField(int(i));
    if (!field || !recordEntry().edits[i]) continue;
    const std::string text = editText(recordEntry().edits[i]);
    if (typeOf(field) == 'M') {
      // A memo keeps its block unless its text changed; an empty memo has no block.
      const std::string before = i < recordEntry().memoShown.size() ? recordEntry().memoShown[i] : std::string();
      // The buffer of a new record must not carry another record's memo block, so the field is
      // cleared before a text is written.
      if (recordEntry().adding) putBytes(c, field, std::string());
      if (text == before && !recordEntry().adding) continue;
      if (text.empty()) {
        putBytes(c, field, std::string());
      } else if (char* memo = memoBuffer(c)) {
        // Clearing the buffer keeps the end of a longer earlier memo from following the new text.
        std::memset(memo, 0, kMemoBufferBytes);
        std::memcpy(memo, text.data(), std::min(text.size(), size_t(kMemoEditLimit)));
        // Memos are written before the record, so a failure returns while the record itself is
        // still unwritten.
        if (const int st = writeMemo(c, field); st != DB_OK) return st;
      }
      // A later save then finds the text unchanged and does not write the memo again.
      if (i < recordEntry().memoShown.size()) recordEntry().memoShown[i] = text;
      continue;
    }
    if (isComputed(int(i))) continue;
    std::string stored;
    int message = 0;
    // A text that cannot be converted leaves an existing record's bytes as they were, but blanks
    // the field in a new one.
    if (storedForm(field, text, &stored, &message)) putBytes(c, field, stored);
    else if (recordEntry().adding) putBytes(c, field, std::string());
  }
  const bool append = recordEntry().adding;
  if (const int st = writeRecord(c, append ? 1 : 0); st != 0) return st;
  if (append) {
    // Must be off before showLastRecord, because showing the record recalculates it and computed
    // values are stored only when nothing is being added.
    recordEntry().adding = false;
    showLastRecord(c);
  }
  return 0;
}

// True means the caller may leave the record, either because it was stored or because there was
// nothing to store. False means it is still unsaved.
bool saveIfChanged() {
  if (!recordEntry().window || (recordEntry().unchanged && !recordEntry().adding)) return true;
  if (recordEntry().unchanged && recordEntry().adding && !recordEntry().appendingNewValues) {
    // A new record nobody typed into is not stored.
    return true;
  }
  const int st = saveRecord();
  // Runs before the result is looked at, so it is reached after a failed save as well.
  showCoreMessages();
  if (st != 0) return false;
  recordEntry().unchanged = true;
  recordEntry().adding = false;
  return true;
}

void addRecord() {
  // Set before newRecordValues, which blanks the buffer only while a record is being added. If the
  // append fails the flag stays set, and the next save tries to append again.
  recordEntry().adding = true;
  recordEntry().unchanged = false;
  newRecordValues();
  // Covers just this one save. Later saves of the record must check its fields.
  recordEntry().appendingNewValues = true;
  const bool saved = saveIfChanged();
  recordEntry().appendingNewValues = false;
  (void)saved;
}

void showFirstRecord(DBCONTEXT* c) {
  firstRecord(c);
  showRecord();
  focusFirstEditable();
}

void showLastRecord(DBCONTEXT* c) {
  lastRecord(c);
  showRecord();
  focusFirstEditable();
}

void createFieldEdits() {
  HWND w = recordEntry().window;
  for (HWND edit : recordEntry().edits)
    if (edit) DestroyWindow(edit);
  // One place for each form entry, null where no edit can be made, so that positions keep matching
  // the form order.
  recordEntry().edits.assign(formOrder().size(), HWND(0));
  HFONT font = HFONT(GetStockObject(SYSTEM_FIXED_FONT));
  for (size_t i = 0; i < formOrder().size(); ++i) {
    const FIELDOBJ* field = formField(int(i));
    const DBFIELDDEF* d = definitionOf(field);
    if (!d) continue;
    DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP;
    int limit = d->width;
    switch (d->type) {
      case 'N':
      // Right alignment needs a multi-line edit in older Windows. Such an edit would accept line
      // breaks, which FIELDCTRLPROC keeps out of these fields.
      case 'L': style |= ES_RIGHT | ES_MULTILINE; break;
      case 'M':
        style |= WS_VSCROLL | ES_MULTILINE;
        limit = kMemoEditLimit;
        break;
      case 'D':
        style |= ES_AUTOHSCROLL;
        limit = kDateEditLimit;
        break;
      default: style |= ES_AUTOHSCROLL; break;
    }
    const RECT r = pixelRect(w, rectOf(field));
    // The form index becomes the control id, which comes back as wParam in WM_COMMAND.
    HWND edit = CreateWindow("EDIT", "", style, r.left, r.top, r.right - r.left, r.bottom - r.top, w, HMENU(i),
                             moduleState().frame_instance, nullptr);
    if (!edit) continue;
    SendMessage(edit, WM_SETFONT, WPARAM(font), 0);
    SendMessage(edit, EM_LIMITTEXT, WPARAM(limit), 0);
    WNDPROC previous = WNDPROC(SetWindowLongPtr(edit, GWL_WNDPROC, LONG_PTR(&FIELDCTRLPROC)));
    // The edits are of one window class and share its procedure, so the first one saved serves
    // them all. Replacing it later could store FIELDCTRLPROC itself and make it call itself.
    if (!moduleState().classes.editProcedure) moduleState().classes.editProcedure = previous;
    // Until this assignment FIELDCTRLPROC does not know the edit and passes its messages straight
    // on.
    recordEntry().edits[i] = edit;
  }
  for (size_t i = 0; i < formOrder().size(); ++i) formOrder()[i].edit = recordEntry().edits[i];
}

void makeRecordClipboard() {
  DBCONTEXT* c = &dbContext();
  // The empty record: blanks everywhere, then zero in the number fields and zero bytes in the memo
  // fields.
  recordEntry().clipboard.assign(c->recordLength, ' ');
  for (const FIELDOBJ* f = firstFieldObject(); f; f = nextFieldObject(f)) {
    const DBFIELDDEF* d = definitionOf(f);
    if (!d || size_t(f->recordOffset) + d->width > recordEntry().clipboard.size()) continue;
    std::string value;
    if (d->type == 'N') normalisedNumber(d, "0", &value);
    else if (d->type == 'M') value.assign(d->width, '\0');
    if (!value.empty()) std::memcpy(&recordEntry().clipboard[f->recordOffset], value.data(), d->width);
  }
  recordEntry().clipboardCopied = false;
}

// Makes two copies: the raw bytes that pasteRecord uses, and a line of texts parted by tabs for
// the Windows clipboard. The raw copy is ready even if the Windows clipboard cannot be opened.
void copyRecord() {
  DBCONTEXT* c = &dbContext();
  // Another length means the copy was made for a different record layout, so it is built anew.
  if (recordEntry().clipboard.size() != c->recordLength) makeRecordClipboard();
  std::string joined;
  for (size_t i = 0; i < recordEntry().edits.size(); ++i) {
    const FIELDOBJ* field = formField(int(i));
    const DBFIELDDEF* d = definitionOf(field);
    if (!d) continue;
    // A memo field's bytes point to a block that belongs to this record, so they are not copied.
    if (d->type != 'M' && size_t(field->recordOffset) + d->width <= c->recordLength)
      std::memcpy(&recordEntry().clipboard[field->recordOffset], recordBuffer(c) + field->recordOffset, d->width);
    if (i) joined += '\t';
    std::string text = recordEntry().edits[i] ? editText(recordEntry().edits[i]) : std::string();
    if (d->type == 'N') text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
    joined += text;
  }
  recordEntry().clipboardCopied = true;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(joined.size() + 1));
  if (!block) return;
  if (char* p = static_cast<char*>(GlobalLock(block))) {
    std::memcpy(p, joined.c_str(), joined.size() + 1);
    GlobalUnlock(block);
  }
  if (!OpenClipboard(moduleState().database_window)) {
    // Until SetClipboardData takes the block it must be freed here. Afterwards it belongs to the
    // clipboard and must not be freed.
    GlobalFree(block);
    return;
  }
  EmptyClipboard();
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

void pasteRecord() {
  DBCONTEXT* c = &dbContext();
  // Without a copy of the current record's length nothing is changed.
  if (recordEntry().clipboard.size() != c->recordLength) return;
  for (const FIELDOBJ* f = firstFieldObject(); f; f = nextFieldObject(f)) {
    const DBFIELDDEF* d = definitionOf(f);
    if (!d || d->type == 'M' || size_t(f->recordOffset) + d->width > c->recordLength) continue;
    std::memcpy(recordBuffer(c) + f->recordOffset, &recordEntry().clipboard[f->recordOffset], d->width);
  }
  // The memos stay the current record's: their texts are kept as shown.
  std::vector<std::string> memos(recordEntry().edits.size());
  for (size_t i = 0; i < recordEntry().edits.size(); ++i)
    if (typeOf(formField(int(i))) == 'M' && recordEntry().edits[i]) memos[i] = editText(recordEntry().edits[i]);
  recordEntry().displaying = true;
  for (size_t i = 0; i < recordEntry().edits.size(); ++i) {
    const FIELDOBJ* field = formField(int(i));
    if (!field || !recordEntry().edits[i] || isComputed(int(i)) || typeOf(field) == 'M') continue;
    SetWindowText(recordEntry().edits[i], displayForm(c, field).c_str());
  }
  recalculate();
  recordEntry().displaying = false;
  // The edits were filled with displaying set, so the change has to be noted by hand, or
  // saveIfChanged would skip the pasted record.
  recordEntry().unchanged = false;
  focusFirstEditable();
}

// Builds the window and its edits, or takes them down. Asking for the state it is already in does
// nothing.
void showRecordEntry(bool show, HWND databaseWindow) {
  ModuleState& m = moduleState();
  DBCONTEXT* c = &dbContext();
  if (show && !recordEntry().window) {
    HDC dc = GetDC(databaseWindow);
    // Measured in the font the edits use, because these sizes are the scroll steps. The old font
    // goes back before the device context is released.
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(databaseWindow, dc);
    recordEntry().charWidth = std::max<int>(1, tm.tmAveCharWidth);
    recordEntry().lineHeight = std::max<int>(1, tm.tmHeight);
    recordEntry().vpos = recordEntry().hpos = 0;
    RECT client{};
    GetClientRect(databaseWindow, &client);
    // Comes first, because the rules, the named marks and the edits are all sized and numbered by
    // the form order.
    buildFormOrder(c);
    recordEntry().rules = buildFieldRules();
    recordEntry().rules.resize(formOrder().size());
    // Marks the fields that some formula refers to. Leaving one of them after a change is what
    // starts a recalculation.
    recordEntry().named.assign(formOrder().size(), false);
    for (const FieldRule& r : recordEntry().rules)
      for (int j : r.dependencies)
        if (size_t(j) < recordEntry().named.size()) recordEntry().named[size_t(j)] = true;
    // Made hidden and shown once its edits are in place: a form of many fields is laid
    // out in one go rather than once for every edit.
    recordEntry().window = CreateWindow("update", "", WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL, 0, 0,
                                  client.right, client.bottom, databaseWindow, HMENU(kRecordEntryId),
                                  m.frame_instance, nullptr);
    if (!recordEntry().window) return;
    // The edits need the window as their parent, and the form order needs them to be made before
    // the first record is shown.
    createFieldEdits();
    setScrollRanges();
    ShowWindow(recordEntry().window, SW_SHOW);
    recordEntry().unchanged = true;
    recordEntry().adding = false;
    if (c->active == 0) {
      // Nothing to show: a new record, stored when the user saves it.
      recordEntry().adding = true;
      newRecordValues();
      recordEntry().unchanged = true;
    } else {
      // With no current record yet, one step forward gives the window something to show.
      if (c->currentRecord == 0) stepRecord(c, 1);
      showRecord();
    }
    focusFirstEditable();
  } else if (!show && recordEntry().window) {
    HWND w = recordEntry().window;
    // The keys go on to the database window, where the module's accelerators find them.
    HWND focus = GetFocus();
    // Asked before anything is destroyed, since the focus is lost along with the window that holds
    // it.
    const bool hadFocus = focus && (focus == w || GetParent(focus) == w);
    // Cleared first, so that messages sent during the destruction find no open record entry to
    // work on.
    recordEntry().window = 0;
    for (HWND edit : recordEntry().edits)
      if (edit) DestroyWindow(edit);
    recordEntry().edits.clear();
    recordEntry().lastFocus = 0;
    for (FormOrderEntry& e : formOrder()) e.edit = 0;
    recordEntry().rules.clear();
    recordEntry().named.clear();
    DestroyWindow(w);
    if (hadFocus && IsWindow(databaseWindow)) SetFocus(databaseWindow);
  }
}

LRESULT UPDATEWINPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: return 0;
    case WM_SIZE:
      // While CreateWindow is still running the handle is not stored yet, and there are no edits
      // to place.
      if (window == recordEntry().window) {
        setScrollRanges();
        placeEdits();
      }
      return 0;
    case WM_PAINT:
      if (window == recordEntry().window) {
        paintForm(window);
        return 0;
      }
      break;
    case WM_VSCROLL: onScroll(SB_VERT, wParam, lParam); return 0;
    case WM_HSCROLL: onScroll(SB_HORZ, wParam, lParam); return 0;
    case WM_COMMAND: {
      const int i = int(wParam);
      const WORD code = HIWORD(lParam);
      // A computed field's text is set by the program, so its notifications never mark the record
      // as changed.
      if (isComputed(i)) return 0;
      if (code == EN_CHANGE && !recordEntry().displaying) {
        recordEntry().unchanged = false;
        recordEntry().fieldChanged = true;
      } else if (code == EN_SETFOCUS && size_t(i) < recordEntry().edits.size()) {
        selectAll(recordEntry().edits[size_t(i)]);
      }
      return 0;
    }
    default: break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

namespace {

// The next field in the direction that is not computed, from index from (excluded).
int nextEditable(int from, int direction) {
  const int n = int(recordEntry().edits.size());
  for (int step = 1; step <= n; ++step) {
    // The second modulo keeps the index positive: going back from 0 among 5 fields gives -1, then
    // 4. The last step comes round to the starting field itself.
    const int i = ((from + direction * step) % n + n) % n;
    if (!isComputed(i) && recordEntry().edits[size_t(i)]) return i;
  }
  return from;  // every other field is computed: stay
}

void moveFrom(HWND edit, int i, int direction, bool selectTarget) {
  // A refused value keeps the caret in the field, with its text selected for retyping.
  if (!checkField(edit)) {
    recalculate();
    selectAll(edit);
    SetFocus(edit);
    return;
  }
  const int target = nextEditable(i, direction);
  HWND to = recordEntry().edits[size_t(target)];
  // SetFocus sends WM_SETFOCUS at once, and with this flag the target does not check the same
  // field a second time.
  recordEntry().checking = true;  // the field was checked just now
  if (selectTarget) selectAll(to);
  else SendMessage(to, EM_SETSEL, 0, 0);
  SetFocus(to);
  recordEntry().checking = false;
}

}  // namespace

LRESULT FIELDCTRLPROC(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  const int i = formIndexOf(edit);
  const FIELDOBJ* field = formField(i);
  WNDPROC base = moduleState().classes.editProcedure ? moduleState().classes.editProcedure : DefWindowProc;
  if (i < 0 || !field) return CallWindowProc(base, edit, message, wParam, lParam);
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_TAB) {
        moveFrom(edit, i, GetKeyState(VK_SHIFT) < 0 ? -1 : 1, true);
        return 0;
      }
      // Enter moves on as Tab does, except in a memo, where it starts a new line, and together
      // with Ctrl or Alt.
      if (wParam == VK_RETURN && typeOf(field) != 'M' && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0) {
        const int target = nextEditable(i, 1);
        moveFrom(edit, i, 1, typeOf(formField(target)) != 'M');
        return 0;
      }
      break;
    case WM_CHAR: {
      const char ch = char(wParam);
      if (ch == '\b') break;
      // The key press already moved the caret. Its character still arrives and would otherwise be
      // typed into the field.
      if (ch == '\t') return 0;
      if (ch == '\r' || ch == '\n') {
        if (typeOf(field) == 'M') break;
        return 0;
      }
      if (ch < ' ') break;  // the edit's own control keys
      if (!acceptsCharacter(field, ch)) {
        MessageBeep(0);
        return 0;
      }
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
      // The edit never sees the click, so a computed field cannot take the focus by mouse.
      if (isComputed(i)) return 0;
      break;
    case WM_SETFOCUS: {
      // The field being left is checked when the next one gets the focus. Moving to a window that
      // is not one of the edits therefore checks nothing here.
      HWND losing = HWND(wParam);
      const int from = formIndexOf(losing);
      if (from >= 0 && losing != edit && !recordEntry().checking) {
        // Giving the focus back sends WM_SETFOCUS to the other edit, with this one as the loser.
        // Without the flag that would check this field in turn.
        recordEntry().checking = true;
        const bool valid = checkField(losing);
        if (!valid) {
          recalculate();
          selectAll(losing);
          SetFocus(losing);
          recordEntry().checking = false;
          return 0;
        }
        recordEntry().checking = false;
      }
      // The edit handles the focus first, and only then is the form scrolled to bring it into
      // view.
      const LRESULT r = CallWindowProc(base, edit, message, wParam, lParam);
      recordEntry().lastFocus = edit;
      scrollIntoView(edit);
      // Formulas run again only when the user typed something and a formula refers to the field
      // just left.
      if (from >= 0 && !recordEntry().unchanged && recordEntry().fieldChanged && size_t(from) < recordEntry().named.size() &&
          recordEntry().named[size_t(from)])
        recalculate();
      // The flag covers one stay in one field, so it starts afresh here.
      recordEntry().fieldChanged = false;
      return r;
    }
    default: break;
  }
  return CallWindowProc(base, edit, message, wParam, lParam);
}

}  // namespace kvdbmn
