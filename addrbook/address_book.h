// The address book's files and every operation on them: Address.DBF with its index
// Address.NDX and its marker Address.ADF in the book's folder, the counts, the current
// record and the undelete copy.
//
// Every operation answers an engine status (DB_OK to DB_BOF), kFailed for a failure of its
// own, or kReadFailed when a step found a record that could not be read. Nothing here shows
// a message: the windows turn a nonzero answer into the book's messages.
#pragma once

#include <kvdbw.h>

#include <string>

#include "address_record.h"

namespace addrbook {

constexpr WORD kFailed = 1;
constexpr WORD kReadFailed = 0x100;

// Whether a step's answer only says that the index has nothing further that way.
inline bool endOfBook(WORD status) { return status != DB_OK && status != kReadFailed; }

// What the storage asks of the card: show a record in the fields, and take the fields into
// a record (the mark is left as it is). Either may be null (no window).
struct CardHooks {
  void (*show)(const ADDRRECORD& record) = nullptr;
  void (*take)(ADDRRECORD& record) = nullptr;
  void (*edits_read)() = nullptr;      // the fields now hold the stored record
  void (*states_changed)() = nullptr;  // after a successful save of edits
};

struct Book {
  std::string folder;  // ends in a backslash; the files are named by appending to it
  alignas(8) BYTE table_slots[DB_TABLE_SLOTTABLE_BYTES] = {};
  alignas(8) BYTE index_slots[DB_INDEX_SLOTTABLE_BYTES] = {};
  LPVOID table = nullptr;
  LPVOID index = nullptr;
  DWORD total = 0;   // records in the table, deleted ones included
  DWORD active = 0;  // records not marked deleted
  DWORD current = 0;
  ADDRRECORD record{};
  Key key{};  // of the record last read or written as current; empty: ""
  bool blank = false;  // the current record was appended blank and not yet saved with content
  ADDRRECORD undelete_copy{};
  bool can_undelete = false;
  bool display_suspended = false;
  bool suspended = false;  // closed for another user of Address.DBF
  CardHooks card;
};

Book& book();

std::string bookPath(const char* name);  // the folder and the name

// The book's folder from the data directory: with a final backslash added, or, when empty,
// the current directory's full path at this moment.
std::string bookFolder(const char* data_directory);

bool isOpen();
// The book counts as empty with no active record, or only its blank placeholder.
bool bookEmpty();

// Opening and closing.
WORD openBook(bool& created);
WORD packBook(bool reopen);
WORD closeBook();
WORD flushBook();
// The open used by the windows: open, and pack every book that was not just created.
WORD openBookForWindow(bool& created);

// Whether the data folder's drive has room for what the pack after the open writes: the
// book's two files again and 45,000 bytes.
bool enoughDiskSpace();

// Records.
WORD readRecord(DWORD number, ADDRRECORD& out);
WORD readCurrent();
WORD writeRecord(Image& image, bool append);
WORD saveEdits();
WORD makePlaceholder();
WORD deleteCurrent();
WORD undeleteRecord();
// The record from the card (when there is one) into the current record.
void takeCard(ADDRRECORD& record);
void showRecord(const ADDRRECORD& record);

// Moving in name order.
WORD moveFirst();
WORD moveLast();
WORD moveNext();
WORD movePrevious();
WORD positionAtCurrent();
WORD findActiveByPosition(DWORD position);
WORD positionOfCurrent(DWORD& position);
WORD firstSelected(bool& found);

// Another module announces its use of Address.DBF (closing = true) or its end.
WORD suspendFor(const char* path);
WORD resumeBook();

}  // namespace addrbook
