// The record entry window: the current record on the database's form, one edit for each
// field, moving in form order, filtering keys by field type, checking a field before the
// caret leaves it, saving, adding and copying records, and the computed fields.
#pragma once

#include <w16/windows.h>

#include <string>
#include <vector>

#include "computed_fields.h"
#include "db_context.h"

namespace kvdbmn {

constexpr int kRecordEntryId = 3;
// A memo edit takes what the engine reads back whole: the memo buffer less its NUL.
constexpr int kMemoEditLimit = kMemoBufferBytes - 1;
// A date edit takes a four-digit year between two-digit parts.
constexpr int kDateEditLimit = 10;

struct RecordEntry {
  HWND window = 0;
  std::vector<HWND> edits;  // by form index
  std::vector<FieldRule> rules;
  std::vector<bool> named;  // the field is named by a computed field
  std::vector<std::string> memoShown;  // each memo's text as shown, to write it only when it changed
  bool unchanged = true;
  bool adding = false;
  bool fieldChanged = false;
  bool displaying = false;
  bool storingComputed = false;
  bool appendingNewValues = false;
  bool checking = false;  // a failed check is giving the focus back
  HWND lastFocus = 0;     // the field the caret was last in
  int charWidth = 8, lineHeight = 16;
  int visibleLines = 0, visibleColumns = 0;
  int vpos = 0, hpos = 0, vmax = 0, hmax = 0;
  // The record clipboard: the fields at their record offsets.
  std::vector<char> clipboard;
  bool clipboardCopied = false;
  int lastClipboardCommand = 0;
};

RecordEntry& recordEntry();

void showRecordEntry(bool show, HWND databaseWindow);
bool recordEntryShown();
void createFieldEdits();
void showRecord();
void newRecordValues();
int checkField(HWND edit);
int saveRecord();
bool saveIfChanged();
void addRecord();
void recalculate();
void focusFirstEditable();
// The field the caret was last in, when it is still there; else the first editable.
void focusLastField();
void showFirstRecord(DBCONTEXT* c);
void showLastRecord(DBCONTEXT* c);
void makeRecordClipboard();
void copyRecord();
void pasteRecord();

// The display form of a field's stored value, and the stored bytes of a typed text
// (false with the message's string number when the text is not a value of the field).
std::string displayForm(DBCONTEXT* c, const FIELDOBJ* field);
bool storedForm(const FIELDOBJ* field, const std::string& text, std::string* stored, int* message);
// Whether the field's type takes the character as typed.
bool acceptsCharacter(const FIELDOBJ* field, char ch);
// The texts of new records: "0" for numbers, 01/01/80 for dates, else empty.
std::string newRecordValue(const FIELDOBJ* field);
// The form's farthest object, in twips: the scroll ranges reach it.
POINT formExtent();

}  // namespace kvdbmn
