// What the database module keeps of its databases for the life of the library (one copy
// for the suite): the open database's context and everything that lives beside it. The
// module's windows keep theirs in ModuleState; nothing else of the module is kept between
// calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <w16/wintypes.h>

#include "date_display.h"
#include "db_context.h"
#include "db_document_header.h"
#include "db_lifecycle.h"
#include "engine_slots.h"
#include "form_order.h"
#include "list_view_file.h"
#include "module_messages.h"
#include "rebuild.h"
#include "record_copy.h"

namespace kvdbmn {

// A memo text that filled the engine's buffer may be longer in the file; it is kept by
// its block until the user changes it, so that it is never written back cut.
struct CutMemo {
  int16_t field = -1;
  char block[10] = {};
  std::string text;
};

// The record an open index is known to stand on, so that stepping through many equal
// keys does not search its way back to the current record at every step. Any change of
// keys forgets it.
struct IndexPosition {
  LPVOID index = nullptr;
  uint32_t record = 0;
};

// Which backups the running rebuild made.
struct RebuildBackups {
  bool active = false;
  bool memo = false;
  int indexes = 0;
};

// The module's own record list for the open database: a global block of record numbers.
struct RecordList {
  HGLOBAL handle = 0;
  uint32_t entries = 0;
  uint32_t* numbers = nullptr;  // locked while the list exists
};

struct DatabaseState {
  DBCONTEXT context;               // the open database
  SuspendedDatabase suspended;     // what resuming needs; its base name empty when none
  bool open = false;               // a database is shown in the database window
  bool openBeforeCriteria = false;  // the open mark while another program's criteria run
  OpenPurpose purpose = OpenPurpose::use;
  PageDefaults pageDefaults;
  MEMPOOL* currentPool = nullptr;  // the open definition's pool, through which handles resolve
  int16_t footerTexts = 0;         // footer texts of the current report

  // Record access.
  EngineSlots slots;
  CutMemo cutMemo;
  IndexPosition positions[kMaxIndexes];
  uint32_t unkeyedFrom = 0;  // the first record whose keys wait for it to reach the disk
  bool findResetsIndex = false;
  RecordList recordList;

  // A rebuild's backups, and whether report and list view files go to their staged names.
  RebuildBackups backups;
  bool staging = false;

  // The record entry form's order and the list view's columns and criteria.
  std::vector<FormOrderEntry> formOrder;
  int16_t listOrder[kListOrderEntries] = {-1};
  uint8_t listCriteria[kListCriteriaBytes] = {};

  IntlDate intlDate;
  std::vector<ModuleMessage> messages;  // waiting for the window code to show them

  // The formula compiler's reason for its last refusal and the random function's state.
  int compileReason = 0;
  uint32_t randomState = 1;

  // What the windows and the tests fill in.
  NoticeSource noticeSource = nullptr;
  EntryWindowHooks entryWindow;
  MergeHooks mergeHooks;
  RebuildStepHook rebuildStepHook = nullptr;
  int (*saveAnywayQuestion)(const char* text) = nullptr;
};

DatabaseState& databaseState();

}  // namespace kvdbmn
