#include "merge_command.h"

#include <kvutil.h>
#include <w16/kernel.h>

#include <algorithm>
#include <cstdio>

#include "db_lifecycle.h"
#include "formula.h"
#include "module_boxes.h"
#include "module_state.h"
#include "record_copy.h"
#include "record_dialogs.h"
#include "record_entry.h"

namespace kvdbmn {

namespace {

constexpr UINT kStringMergedWithItself = 302;
constexpr UINT kStringMergeKey = 116;
constexpr UINT kStringFilterMerge = 373;
constexpr UINT kStringMergeTitle = 565;
constexpr UINT kStringNoSource = 1112;
constexpr UINT kStringNoSourceMemo = 1113;
constexpr UINT kStringNoIndexKeys = 1114;
constexpr DWORD kHelpMerge = 5032;
// What copyRecords answers when index keys could not be added.
constexpr int kIndexKeysRefused = 19;
// The filter's third type: dBase files written under DOS, in the OEM character set.
constexpr WORD kDosDbaseType = 3;

// The Set Index dialog chooses the merge key; -1 when cancelled.
int chooseMergeKey() {
  SetCursor(LoadCursor(0, IDC_ARROW));
  const bool chosen = runSetIndexDialog(kStringMergeKey);
  SetCursor(LoadCursor(0, IDC_WAIT));
  return chosen ? dbContext().currentIndex : -1;
}

void sayWithName(UINT id, const std::string& name) {
  char text[400];
  std::snprintf(text, sizeof text, moduleText(id).c_str(), name.c_str());
  moduleBox(text, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

bool mergeCommand(const std::string& startDirectory) {
  ModuleState& m = moduleState();
  DBCONTEXT* c = &dbContext();
  char file[256];
  std::snprintf(file, sizeof file, "%.79s*.KDF", startDirectory.c_str());
  std::string filter = moduleText(kStringFilterMerge);
  std::replace(filter.begin(), filter.end(), '|', '\0');
  filter.push_back('\0');
  WORD type = 1;
  {
    HelpContext help(kHelpMerge);
    if (!_FILEOPENDLG(m.database_window, filter.c_str(), file, sizeof file, &type, nullptr, nullptr,
                      moduleText(kStringMergeTitle).c_str()))
      return false;
  }
  char drive[KV_PATH_PART_SIZE] = {}, directory[KV_PATH_PART_SIZE] = {}, base[KV_PATH_PART_SIZE] = {};
  __LSPLITPATH(file, drive, directory, base, nullptr);
  const std::string stem = std::string(drive) + directory + base;
  // The table of whatever was chosen: a database's, an address book's Address.DBF, or the
  // dBase file itself. The database's own table is known by the file it is, whatever the
  // spelling, case or drive that reaches it.
  const std::string table = stem + ".DBF";
  if (DosSameFile(table.c_str(), databaseFile(c, ".DBF").c_str())) {
    moduleError(kStringMergedWithItself);
    return false;
  }

  showRecordEntry(false, m.database_window);
  HCURSOR previous = SetCursor(LoadCursor(0, IDC_WAIT));
  mergeHooks().chooseMergeKey = chooseMergeKey;
  const uint32_t before = c->total;
  int status = copyRecords(m.database_window, c, stem + ".DBF", kCopyMerge, type == kDosDbaseType);
  // Merged records whose keys were refused would be missing from the indexes on disk: the
  // indexes are made again from the table, and the failure said only when that fails too.
  if (status == kIndexKeysRefused && remakeIndexes(c)) status = 0;
  mergeHooks().chooseMergeKey = nullptr;
  // Merged records take the values their computed fields give.
  if (c->total != before || status == 0) recalculateComputedFields(c);
  SetCursor(previous);
  showCoreMessages();
  switch (status) {
    case 1: sayWithName(kStringNoSource, table); break;
    case 20: sayWithName(kStringNoSourceMemo, stem + ".DBT"); break;
    case kIndexKeysRefused: moduleStringBox(kStringNoIndexKeys, MB_OK | MB_ICONEXCLAMATION); break;
    default: break;  // the space check and failed writes have said so already
  }
  return status == 0;
}

}  // namespace kvdbmn
