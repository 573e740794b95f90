/*
 * Turns a remembered criteria block into removed or restored records: the dialog edits the block
 * in place, the selection is read from it, and the matching record numbers are gathered before the
 * first record changes. The gathered list is shared module memory, so it has to be allocated
 * before the selection runs and freed once the changes are done. Both directions take the same
 * path and differ in the block, the texts and the kind of record looked for.
 */
#include "selection_commands.h"

#include <w16/windows.h>

#include <cstring>

#include "find_record.h"
#include "module_boxes.h"
#include "module_state.h"
#include "record_access.h"
#include "record_selection.h"
#include "selection_dialog.h"

namespace kvdbmn {

namespace {

constexpr UINT kStringNoneSelected = 305;
constexpr UINT kStringRemoveTitle = 568;
constexpr UINT kStringUnremoveTitle = 569;
constexpr DWORD kHelpRemoveRecords = 5021;
constexpr DWORD kHelpUnremoveRecords = 5022;
constexpr char kLowMemory[] = "Low memory, could not perform operation.";


}  // namespace

uint32_t changeListedRecords(DBCONTEXT* c, std::span<const uint32_t> records, bool restore) {
  int remembered = c->currentIndex;
  setCurrentIndex(c, 0);
  uint32_t changed = 0;
  for (uint32_t n : records) {
    uint8_t removed = 0;
    // Skips a record that can't be reached or is already in the wanted state. Removing (restore
    // false) skips when removed is nonzero; restoring skips when it is 0.
    if (gotoRecord(c, n, &removed) != 0 || (removed != 0) == !restore) continue;
    if (restore) {
      // unremoveLastRecord takes no record number, so n is passed to it through lastRemoved, which
      // must be set first.
      c->lastRemoved = n;
      if (unremoveLastRecord(c) == 0) ++changed;
    } else if (removeRecord(c) == 0) {
      ++changed;
    }
  }
  setCurrentIndex(c, remembered);
  return changed;
}

bool removeRecordsCommand(bool restore) {
  ModuleState& m = moduleState();
  DBCONTEXT& c = dbContext();
  uint8_t* block = restore ? moduleState().criteria.unremove : moduleState().criteria.remove;
  {
    HelpContext help(restore ? kHelpUnremoveRecords : kHelpRemoveRecords);
    if (!runSelectionDialog(m.database_window, block, nullptr, nullptr,
                            moduleText(restore ? kStringUnremoveTitle : kStringRemoveTitle).c_str()))
      return false;
  }
  uint32_t* list = allocRecordList(&c);
  if (!list) {
    moduleBox(kLowMemory, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  SetCursor(LoadCursor(0, IDC_WAIT));
  uint32_t count = 0;
  SelectionRange range = readSelectionRange(std::span<const uint8_t, kSelectionBlockBytes>(block, kSelectionBlockBytes));
  int answer = selectRecords(&c, moduleRecordList(), range, restore ? kRemovedRecords : kActiveRecords, &count);
  uint32_t changed = 0;
  // Only the first count entries were filled by this selection; the rest of the list must not be
  // used.
  if (answer == 1 && count > 0) changed = changeListedRecords(&c, moduleRecordList().first(count), restore);
  freeRecordList();
  SetCursor(LoadCursor(0, IDC_ARROW));
  if (answer == kStatusNoMemory) moduleBox(kLowMemory, MB_OK | MB_ICONEXCLAMATION);
  else if (changed == 0) moduleStringBox(kStringNoneSelected, MB_OK | MB_ICONEXCLAMATION);
  return changed > 0;
}

}  // namespace kvdbmn
