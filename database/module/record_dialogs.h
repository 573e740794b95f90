// The record entry's dialogs: Find, Go To, Set Index, the save prompt and the field match.
#pragma once

#include <w16/windows.h>

#include <string>
#include <vector>

#include "db_context.h"

namespace kvdbmn {

// What Find chose, kept for Find Next.
struct FindChoice {
  const FIELDOBJ* field = nullptr;
  int fieldNumber = -1;
  std::string text;  // a date already in its stored form
};
FindChoice& findChoice();

// What the record entry's dialogs hold while one is open, and Find's choice between them.
struct RecordDialogs {
  FindChoice find;
  struct FindDialog {
    std::vector<const FIELDOBJ*> fields;
    bool reset = false;
  } findDialog;
  std::string gotoText;
  std::string indexCaption;
  struct MatchDialog {
    const DBFIELDDEF* targets = nullptr;
    int count = 0;
    std::string source;
    int last = 0;
    int answer = -1;
  } match;
  bool findFromStart = false;  // Find Next restarts from the beginning after Yes
};

// 1 when the user chose a field and a text (stored in findChoice), 0 on Cancel or when
// no field can be searched (after saying so).
int runFindDialog();
// True with the typed record number; false on Cancel or a text that is not a number.
bool runGoToDialog(std::string* number);
// The Set Index dialog under the caption string; true when a choice was made current.
bool runSetIndexDialog(UINT captionString);
// The definition's save prompt: 1 Yes, 0 No, -1 Cancel.
int runSavePrompt();
// The target field a source field's values go to, or -1 for none.
int askFieldMatch(const DBFIELDDEF* target, int targetCount, const char* sourceName);
// Fills the database logic's hooks with the record entry's answers.
void installRecordEntryHooks();

}  // namespace kvdbmn
