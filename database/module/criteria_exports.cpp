// Record selection offered to other programs: any database named by path is opened in
// place of the module's own, which is suspended meanwhile and resumed afterwards.
#include <kvdbmn.h>

#include <w16/windows.h>

#include <cstring>
#include <span>
#include <string>

#include "database_state.h"
#include "db_lifecycle.h"
#include "find_record.h"
#include "form_order.h"
#include "module_boxes.h"
#include "module_ids.h"
#include "module_state.h"
#include "record_selection.h"
#include "selection_dialog.h"

namespace kvdbmn {

namespace {

constexpr UINT kDefineModeText = 349;
constexpr UINT kAlterModeText = 350;
constexpr UINT kMergeCriteriaTitle = 118;

// The designs of Define, Alter and report modes live only in memory: suspending the
// database would lose them.
bool modeAllowsCriteria() {
  // Passes only when the module is neither altering, defining nor in a report mode. Otherwise the
  // user gets a message and the caller must stop before touching the context; report modes share
  // the text of define mode.
  ModuleState& m = moduleState();
  if (!m.altering && !m.define_mode && m.report_mode == 0) return true;
  std::string caption = m.caption[0] ? std::string(m.caption) : moduleText(IDS_MODULE_CAPTION);
  std::string text = moduleText(m.altering ? kAlterModeText : kDefineModeText);
  MessageBox(GetFocus(), text.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
  return false;
}

}  // namespace

// On true the module's own database stays suspended, so the caller must end with closeForCriteria
// on each way out. On false nothing is left to undo.
bool openForCriteria(const char* path) {
  if (!modeAllowsCriteria()) return false;
  if (!suspendDatabase(path, true)) return false;
  databaseState().openBeforeCriteria = databaseOpen();
  DBCONTEXT& c = dbContext();
  if (!initContext() || openDatabase(&c, path, OpenPurpose::look) != OpenResult::opened) {
    // A failed open undoes the steps in reverse: the open mark is put back first, then the
    // suspended database is resumed.
    markDatabaseOpen(databaseState().openBeforeCriteria);
    resumeDatabase(true);
    return false;
  }
  buildFormOrder(&c);
  return true;
}

void closeForCriteria() {
  closeDatabase(&dbContext());
  markDatabaseOpen(databaseState().openBeforeCriteria);
  resumeDatabase(true);
  // The form order built for the other database is replaced by one for the resumed context.
  buildFormOrder(&dbContext());
}

}  // namespace kvdbmn

using namespace kvdbmn;

void _INITCRITERIA(CRITERIA* criteria) {
  if (!criteria) return;
  // The whole record is zeroed first, so the fields set below must come after it.
  std::memset(criteria, 0, sizeof *criteria);
  criteria->version = 0x0100;
  std::memset(criteria->sort, 0xFF, sizeof criteria->sort);
  criteria->directions = 7;
}

WORD _GETCRITERIA(HWND owner, LPCSTR path, CRITERIA* criteria) {
  if (!path || !criteria || !openForCriteria(path)) return 0;
  // The dialog works on a copy, so the caller's record stays as it was unless the dialog is
  // confirmed.
  CRITERIA edited;
  std::memcpy(&edited, criteria, sizeof edited);
  auto* bytes = reinterpret_cast<uint8_t*>(&edited);
  // The selection block begins two bytes into the record, the same offset _PROCESSCRITERIA reads
  // it from.
  if (runSelectionDialog(owner, bytes + 2, edited.sort, &edited.directions, moduleText(kMergeCriteriaTitle).c_str()))
    std::memcpy(criteria, &edited, sizeof edited);
  closeForCriteria();
  // 1 says that the database could be opened, not that the criteria changed: a cancelled dialog
  // also gives 1.
  return 1;
}

HGLOBAL _PROCESSCRITERIA(LPCSTR path, const CRITERIA* criteria, DWORD* count) {
  if (count) *count = 0;
  if (!path || !criteria || !openForCriteria(path)) return 0;
  DBCONTEXT& c = dbContext();
  // Room for one entry more than the database has records, so 3 records take 16 bytes. GHND makes
  // the block movable and zeroed, hence the lock before use.
  HGLOBAL list = GlobalAlloc(GHND, (DWORD(c.total) + 1) * sizeof(uint32_t));
  if (!list) {
    closeForCriteria();
    return 0;
  }
  auto* entries = static_cast<uint32_t*>(GlobalLock(list));
  auto bytes = reinterpret_cast<const uint8_t*>(criteria);
  SelectionRange range = readSelectionRange(std::span<const uint8_t, kSelectionBlockBytes>(bytes + 2, kSelectionBlockBytes));
  uint32_t selected = 0;
  std::span<uint32_t> span(entries, size_t(c.total) + 1);
  // Sorting needs a successful selection with at least one record. Otherwise the list is still
  // returned, and the caller reads the count to know how much of it is filled.
  if (selectRecords(&c, span, range, kActiveRecords, &selected) == 1 && selected > 0)
    sortRecordList(&c, span, criteria->sort, criteria->directions, selected);
  GlobalUnlock(list);
  closeForCriteria();
  if (count) *count = selected;
  // The handle now belongs to the caller, who frees it with _DESTROYRECORDLIST.
  return list;
}

void _DESTROYRECORDLIST(HGLOBAL list) {
  if (list) GlobalFree(list);
}

