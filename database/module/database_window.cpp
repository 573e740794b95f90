// The database window: the module's one MDI child. It shows one pane at a time for the
// open database, owns the module's modes, runs every command of the module's menu, keys
// and strip, keeps the menu and the strip as the modes allow, and is minimised, never
// destroyed, when the user closes it.
#include "database_window.h"

#include <kvutil.h>
#include <w16/kernel.h>
#include <module_protocol.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "db_delete.h"
#include "db_lifecycle.h"
#include "design_window.h"
#include "file_access.h"
#include "find_record.h"
#include "form_design_calls.h"
#include "formula.h"
#include "index_table.h"
#include "list_view.h"
#include "list_view_file.h"
#include "merge_command.h"
#include "module_boxes.h"
#include "module_ids.h"
#include "module_messages.h"
#include "module_state.h"
#include "rebuild.h"
#include "record_access.h"
#include "record_dialogs.h"
#include "record_entry.h"
#include "report_commands.h"
#include "report_designer.h"
#include "report_print.h"
#include "selection_commands.h"
#include "rulers.h"
#include "transfer_commands.h"
#include "window_procs.h"

namespace kvdbmn {

namespace {

// The strip state is two bytes. The values in this line and the next belong to byte 0, while List
// View and Report belong to byte 1. 0x01 and 0x02 occur in both, so the byte number given to
// setStripBit must match the constant.
constexpr BYTE kBitNew = 0x01, kBitFirst = 0x02, kBitPrevious = 0x04, kBitNext = 0x08, kBitLast = 0x10;
constexpr BYTE kBitTextTool = 0x20, kBitFieldTool = 0x40, kBitEditRecords = 0x80;
constexpr BYTE kBitListView = 0x01, kBitReport = 0x02;
constexpr BYTE kNavigationBits = kBitFirst | kBitPrevious | kBitNext | kBitLast;

constexpr DWORD kHelpOpen = 5011, kHelpSaveAs = 5012, kHelpDelete = 5013, kHelpLoadDefinition = 5042;

enum : UINT {
  kStringRecordNotFound = 6,
  kStringAreYouSure = 8,
  kStringPurgeCaption = 18,
  kStringRemoveRecord = 24,
  kStringNoFields = 29,
  kStringInvalidType = 31,
  kStringNotFoundAgain = 43,
  kStringNotInList = 42,
  kStringEditRecordsItem = 562,
  kStringReservedName = 333,
  kStringDeleteRecordCaption = 567,
  kStringEndAlter = 582,
  kStringFilterDatabase = 370,
  kStringFilterOpen = 371,
  kStringOpenCaption = 560,
  kStringDeleteCaption = 563,
  kStringLoadDefinition = 570,
};

// 7304's long parameter: back to the record that was current before the list view.
constexpr LPARAM kBackToKeptRecord = 27;

DBCONTEXT* context() { return &dbContext(); }

std::string lowered(std::string s) {
  // The cast keeps characters above 127 from reaching the conversion as negative numbers.
  for (char& ch : s) ch = char(_UTTOLOWER(static_cast<unsigned char>(ch)));
  return s;
}

// A filter resource, its "|" separators made the NULs the file dialogs take.
std::string filterText(UINT id) {
  std::string text = moduleText(id);
  std::replace(text.begin(), text.end(), '|', '\0');
  // The file dialogs read up to an empty string, so two NULs must end the text. "Database|*.KDF"
  // becomes "Database", NUL, "*.KDF", NUL, and the string's own terminator supplies the second
  // one.
  text.push_back('\0');
  return text;
}

// Where the file dialogs start: the remembered directory, else the data directory.
std::string startDirectory() {
  ModuleState& m = moduleState();
  std::string directory = m.remembered_directory[0] ? m.remembered_directory : m.data_directory;
  // "C:\DATA" gains a backslash so that a file pattern can be appended directly. "C:" stays as it
  // is, since a backslash would turn the drive's current directory into its root, and an empty
  // path stays empty.
  if (!directory.empty() && directory.back() != '\\' && directory.back() != ':') directory += '\\';
  return directory;
}

void setStripBit(int byte, BYTE bits, bool on) {
  ModuleState& m = moduleState();
  const BYTE before = m.strip_bits[byte];
  m.strip_bits[byte] = on ? BYTE(before | bits) : BYTE(before & ~bits);
  // The strip is updated only when the byte really changed, so callers can set bits freely without
  // causing needless work there.
  if (m.strip_bits[byte] != before) applyStripBits();
}

void repaintStatus() {
  if (HWND status = moduleState().status_window) InvalidateRect(status, nullptr, TRUE);
}

void layOutPanes(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  if (HWND entry = recordEntry().window) MoveWindow(entry, 0, 0, r.right, r.bottom, TRUE);
  if (HWND list = listView().listBox) MoveWindow(list, 0, 0, r.right, r.bottom, TRUE);
  // Child window 1 is the preview in report mode 8 and a design window otherwise. The mode decides
  // whether it fills the client area or shares it with the rulers.
  if (moduleState().report_mode == 8) {
    if (HWND preview = GetDlgItem(window, 1)) MoveWindow(preview, 0, 0, r.right, r.bottom, TRUE);
  } else if (HWND definition = GetDlgItem(window, 1)) {
    arrangeRulers(window, definition);  // rulers beside it
  }
  layOutReportDesign(window);
}

// The gate in front of commands that leave the current record. When it answers false the caller
// must return without moving, closing or rebuilding anything, or the user's edits would be left
// behind.
bool saved() { return saveIfChanged(); }

// The record entry's record moved: it is shown, focused and the strip follows.
void showMoved() {
  showRecord();
  focusFirstEditable();
  updateNavigationBits();
  repaintStatus();
}

// Direction 1 steps to the next record and 0 to the previous one.
void stepAndShow(int direction) {
  DBCONTEXT* c = context();
  if (!saved()) return;
  stepRecord(c, direction);
  showMoved();
}

// The Database menu's List View item names Edit Records while the list is shown.
void setListMenuItem(bool list) {
  HMENU menu = moduleState().menu;
  if (!menu) return;
  // ModifyMenu replaces the command number along with the text, so each direction has to look the
  // item up under the number the other one gave it.
  if (list) ModifyMenu(menu, CMD_LIST_VIEW, MF_BYCOMMAND | MF_STRING, CMD_EDIT_RECORDS, moduleText(kStringEditRecordsItem).c_str());
  else ModifyMenu(menu, CMD_EDIT_RECORDS, MF_BYCOMMAND | MF_STRING, CMD_LIST_VIEW, "&List View\bCtrl+L");
}

// The list box goes; the menu and the strip are as without the list view.
void dropListView() {
  ModuleState& m = moduleState();
  // The early return lets callers use this without knowing whether the list is shown. Without it
  // the menu item would be searched under a number it does not have.
  if (!m.list_view) return;
  destroyListView();
  m.list_view = false;
  setListMenuItem(false);
  setStripBit(0, kBitEditRecords, false);
}

// With no line selected this is LB_ERR, which is -1, so the callers' tests for more than 1 also
// cover that case.
int listSelection() { return int(SendMessage(listView().listBox, LB_GETCURSEL, 0, 0)); }

// A line of the list becomes the selection and its record the current one.
void selectListLine(int item) {
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the work of listNotification is done here by hand.
  SendMessage(listView().listBox, LB_SETCURSEL, WPARAM(item), 0);
  selectListItem();
  updateNavigationBits();
  repaintStatus();
}

void listViewCommand(HWND window) {
  ModuleState& m = moduleState();
  DBCONTEXT* c = context();
  if (!databaseOpen() || m.define_mode || m.report_mode || m.list_view || !saved()) return;
  ListView& list = listView();
  // The order and the record are kept before setCurrentIndex changes the context; leaveListView
  // needs both to bring the record entry back as it was.
  list.keptIndex = c->currentIndex;
  list.keptRecord = c->currentRecord;
  const int index = listViewCriteria()[0];
  // The index number comes from the saved list criteria and may be higher than the number of
  // indexes the database has now. In that case index 0 is used.
  setCurrentIndex(c, index <= c->indexes ? index : 0);
  showRecordEntry(false, window);
  m.list_view = true;
  setListMenuItem(true);
  setStripBit(0, kBitEditRecords, true);
  setStripBit(1, kBitListView, false);
  HWND box = createListBox(window, m.frame_instance);
  // The way back is posted, not sent, so it runs after this function has finished its own changes
  // to the strip and the status. The parameter 27 asks for the kept record, since no line was
  // chosen.
  if (!box || !showListView(box, c)) PostMessage(window, WM_COMMAND, CMD_EDIT_RECORDS, kBackToKeptRecord);
  updateNavigationBits();
  repaintStatus();
}

// Edit Records: back to the record entry on the selected record, or (long parameter 27)
// on the record current before the list view.
void leaveListView(HWND window, LPARAM lParam) {
  ModuleState& m = moduleState();
  DBCONTEXT* c = context();
  if (!m.list_view) return;
  ListView& list = listView();
  // The record number is read before the list goes and the index changes, because both steps work
  // on the state it comes from.
  const uint32_t record = lParam == kBackToKeptRecord ? list.keptRecord : c->currentRecord;
  dropListView();
  setCurrentIndex(c, list.keptIndex);
  uint8_t removed = 0;
  // The first record takes over when there was no record, when it cannot be reached, or when it
  // has been removed.
  if (record == 0 || gotoRecord(c, record, &removed) != 0 || removed) firstRecord(c);
  setStripBit(1, kBitListView, true);
  showRecordEntry(true, window);
  // With no active record there is nothing to show, but the entry pane still comes back.
  if (c->active) showRecord();
  focusFirstEditable();
  updateNavigationBits();
  repaintStatus();
}

void listNotification(HWND window, WORD code) {
  if (!moduleState().list_view) return;
  if (code == LBN_SELCHANGE) {
    selectListItem();
    updateNavigationBits();
    repaintStatus();
  } else if (code == LBN_DBLCLK && databaseOpen() && listSelection() > 1) {
    PostMessage(window, WM_COMMAND, CMD_EDIT_RECORDS, 0);
  }
}

void listNavigate(UINT command) {
  const int count = int(SendMessage(listView().listBox, LB_GETCOUNT, 0, 0));
  const int selection = listSelection();
  int target = -1;
  switch (command) {
    case CMD_FIRST_RECORD: target = 2; break;
    case CMD_LAST_RECORD: target = count - 1; break;
    case CMD_NEXT_RECORD: target = std::max(selection + 1, 2); break;
    default: target = selection - 1; break;
  }
  if (target < 2 || target >= count || target == selection) return;
  selectListLine(target);
}

void defineListViewCommand(HWND window) {
  ModuleState& m = moduleState();
  DBCONTEXT* c = context();
  if (!databaseOpen() || m.define_mode || m.report_mode || !(m.list_view || recordEntryShown())) return;
  // The dialog works from the record entry as well as from the list. When it is not confirmed,
  // only the focus is given back, and only to a list that is shown.
  if (runListOrderDialog(window) != 1) {
    if (m.list_view) SetFocus(listView().listBox);
    return;
  }
  // A definition that cannot be written is reported, yet the shown list still takes the new
  // choices for this session.
  if (!writeListView(c)) moduleStringBox(kStringCannotWrite, MB_OK | MB_ICONEXCLAMATION);
  if (!m.list_view) return;
  const int index = listViewCriteria()[0];
  setCurrentIndex(c, index <= c->indexes ? index : 0);
  if (!showListView(listView().listBox, c)) PostMessage(window, WM_COMMAND, CMD_EDIT_RECORDS, kBackToKeptRecord);
  updateNavigationBits();
  repaintStatus();
}

void mergeDatabaseCommand() {
  ModuleState& m = moduleState();
  // The merge works on the stored records, so a pending edit is saved first and a refused save
  // stops the command.
  if (!databaseOpen() || !recordEntryShown() || m.report_mode || !saved()) return;
  mergeCommand(startDirectory());
  showCoreMessages();
  if (!recordEntryShown()) showRecordEntry(true, m.database_window);
  showFirstRecord(context());
  updateNavigationBits();
  repaintStatus();
}

void closeDatabaseWindow() {
  // The panes go before the context is closed, because they show its records. The title comes
  // last, since it is built from the open state and the file name.
  dropListView();
  showRecordEntry(false, moduleState().database_window);
  closeDatabase(context());
  markDatabaseOpen(false);
  // The record clipboard is sized by this database's record length, so it is not carried over to
  // the next one.
  recordEntry().clipboard.clear();
  moduleState().file_name[0] = '\0';
  setDatabaseTitle();
}

// Opens the database and sets the open mark and file name, but shows no pane. Callers follow a
// true answer with showDatabase or CMD_SHOW_DATABASE. On failure the mark is cleared and the user
// has been told.
bool openPath(const std::string& path) {
  if (!initContext()) return false;
  moduleState().definition_kind = 0;
  if (openDatabase(context(), path) != OpenResult::opened) {
    showCoreMessages();
    char base[KV_PATH_PART_SIZE] = {}, extension[KV_PATH_PART_SIZE] = {};
    __LSPLITPATH(path.c_str(), nullptr, nullptr, base, extension);
    const std::string text = moduleText(kStringCannotOpen) + "\"" + base + "\".";
    MessageBox(moduleState().database_window, text.c_str(), moduleText(kStringOpenCaption).c_str(),
               MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    markDatabaseOpen(false);
    return false;
  }
  markDatabaseOpen(true);
  char base[KV_PATH_PART_SIZE] = {}, extension[KV_PATH_PART_SIZE] = {};
  __LSPLITPATH(path.c_str(), nullptr, nullptr, base, extension);
  // Keeps an 8.3 name: up to 8 characters of base and 4 of extension, the dot included.
  std::snprintf(moduleState().file_name, sizeof moduleState().file_name, "%.8s%.4s", base, extension);
  showCoreMessages();
  return true;
}

// The Open command: the file dialog (unless a path came with the command) until a
// database is chosen, then the database shown.
void openCommand(LPCSTR given) {
  ModuleState& m = moduleState();
  if (m.report_mode || m.define_mode || !saved()) return;
  std::string path = given ? given : "";
  int file_type = 4;  // a dBase table named by the caller is read as Windows text
  // A path given by the caller skips the dialog. Otherwise the loop ends when a file of a known
  // type is chosen; a wrong type asks again, and Cancel leaves the command with nothing changed.
  while (path.empty()) {
    char file[256];
    std::snprintf(file, sizeof file, "%.79s*.KDF", startDirectory().c_str());
    const std::string filter = filterText(kStringFilterOpen);
    WORD index = 1;
    HelpContext help(kHelpOpen);
    if (!_FILEOPENDLG(m.database_window, filter.c_str(), file, sizeof file, &index, nullptr, nullptr,
                      moduleText(kStringOpenCaption).c_str()))
      return;
    const std::string extension = lowered(_GETFILEEXT(file) ? _GETFILEEXT(file) : "");
    if (extension != ".kdf" && extension != ".fol" && extension != ".dbf") {
      moduleStringBox(kStringInvalidType, MB_OK | MB_ICONEXCLAMATION);
      continue;
    }
    path = file;
    // The position of the filter chosen in the dialog replaces the default and tells
    // convertForOpen how to read a table.
    file_type = index;
    char drive[KV_PATH_PART_SIZE] = {}, directory[KV_PATH_PART_SIZE] = {};
    __LSPLITPATH(file, drive, directory, nullptr, nullptr);
    // The directory is remembered without the file name, so the next file dialog starts in the
    // same place.
    std::snprintf(m.remembered_directory, sizeof m.remembered_directory, "%.2s%.62s", drive, directory);
  }
  // Another program's file becomes a new database first, on the module's context.
  const std::string extension = lowered(_GETFILEEXT(path.c_str()) ? _GETFILEEXT(path.c_str()) : "");
  if (extension == ".fol" || extension == ".dbf") {
    if (databaseOpen() || m.define_mode) {
      // The close command is sent, not posted, so its outcome can be tested on the next line: a
      // database still open means that the close was refused, and the open is given up.
      SendMessage(m.database_window, WM_COMMAND, CMD_CLOSE_DATABASE, 0);
      if (databaseOpen()) return;
    }
    path = convertForOpen(path, file_type);
    if (path.empty()) return;
  }
  // A converted file reaches this point with nothing open, since the branch above has already
  // closed it; this covers a .KDF file.
  if (databaseOpen() || m.define_mode) {
    SendMessage(m.database_window, WM_COMMAND, CMD_CLOSE_DATABASE, 0);
    if (databaseOpen()) return;
  }
  if (openPath(path)) SendMessage(m.database_window, WM_COMMAND, CMD_SHOW_DATABASE, 0);
}

void showDatabase() {
  ModuleState& m = moduleState();
  if (databaseOpen()) {
    showRecordEntry(true, m.database_window);
    // The clipboard buffer is made anew only when its size differs from the record length, so a
    // copied record survives showing the same database again.
    if (recordEntry().clipboard.size() != context()->recordLength) makeRecordClipboard();
    setStripBit(1, kBitListView | kBitReport, true);
    updateNavigationBits();
  } else {
    showRecordEntry(false, m.database_window);
    setStripBit(1, kBitListView | kBitReport, false);
    updateNavigationBits();
  }
  setDatabaseTitle();
  repaintStatus();
}

// Find asks for the field and text first. Find Next repeats the stored choice without a dialog and
// does nothing while there is none.
void findCommand(bool next) {
  DBCONTEXT* c = context();
  FindChoice& f = findChoice();
  if (!next && !runFindDialog()) return;
  if (next && f.text.empty()) return;
  if (!saved()) return;
  const FIELDOBJ* field = findFieldByNumber(f.fieldNumber);
  // The choice is stored as a field number, and the field may be gone from the definition by now.
  if (!field) return;
  // Kept to recognise a Find Next that only comes round to its own starting record. A search from
  // the start is exempt from that test, as it may rightly end on that record.
  const uint32_t startedAt = c->currentRecord;
  int flags = (!next || moduleState().recordDialogs.findFromStart) ? kFromStart : 0;
  if (!next) flags = 0;
  if (moduleState().recordDialogs.findFromStart) flags = kFromStart;
  // The request is cleared before the search, so it holds for a single run and the next Find Next
  // continues from the current record.
  moduleState().recordDialogs.findFromStart = false;
  int found = 0;
  int st = findRecord(c, field, f.text.c_str(), kActiveRecords, &found, flags);
  // Find Next that comes back to the record it started from has found nothing new.
  if (st == 0 && next && c->currentRecord == startedAt && !(flags & kFromStart)) st = kNotFound;
  if (st == 0) {
    if (!moduleState().list_view) {
      showMoved();
      return;
    }
    // A record the list does not show: the search goes on after it.
    const int item = listItemOfRecord(c->currentRecord);
    if (item > 1) selectListLine(item);
    else PostMessage(moduleState().database_window, WM_COMMAND, CMD_FIND_NEXT, 0);
    return;
  }
  // On Yes the search runs once more as a Find Next from the first record, with the same field and
  // text and without the dialog.
  if (moduleStringBox(kStringNotFoundAgain, MB_YESNO | MB_ICONQUESTION) == IDYES) {
    moduleState().recordDialogs.findFromStart = true;
    findCommand(true);
  }
}

void goToCommand() {
  std::string number;
  if (!runGoToDialog(&number) || !saved()) return;
  int found = 0;
  // There is no field to search in, so the typed number goes to findRecord with a null field; it
  // still looks among active records only.
  if (findRecord(context(), nullptr, number.c_str(), kActiveRecords, &found, 0) != 0) {
    moduleStringBox(kStringRecordNotFound, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!moduleState().list_view) {
    showMoved();
    return;
  }
  // The search has already made the record current. If the list does not show it, the message is
  // followed by a return to the selected line, so that list and context agree again.
  const int item = listItemOfRecord(context()->currentRecord);
  if (item > 1) {
    selectListLine(item);
    return;
  }
  moduleStringBox(kStringNotInList, MB_OK | MB_ICONEXCLAMATION);
  selectListItem();  // the selected line's record is current again
}

void removeCommand() {
  DBCONTEXT* c = context();
  if (!c->active) return;
  ModuleState& m = moduleState();
  if (MessageBox(m.database_window, moduleText(kStringRemoveRecord).c_str(),
                 moduleText(kStringDeleteRecordCaption).c_str(), MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) != IDYES)
    return;
  // The save comes after the question, so answering No leaves a half-edited record just as it is.
  if (!saved()) return;
  removeRecord(c);
  showCoreMessages();
  // When the last active record goes, the entry turns to a new, empty one. unchanged is set after
  // newRecordValues, so that filling in the starting values does not count as an edit.
  if (c->active == 0) {
    recordEntry().adding = true;
    newRecordValues();
    recordEntry().unchanged = true;
  } else {
    showRecord();
    focusFirstEditable();
  }
  updateNavigationBits();
  repaintStatus();
}

void unremoveCommand() {
  DBCONTEXT* c = context();
  // lastRemoved of 0 means that there is no record to bring back.
  if (!c->lastRemoved || !saved()) return;
  if (unremoveLastRecord(c) == 0) {
    recordEntry().adding = false;
    showMoved();
  }
  showCoreMessages();
}

void recordsChangedBySelection(int command) {
  DBCONTEXT* c = context();
  const bool restore = command == CMD_UNREMOVE_RECORDS;
  // Restoring needs at least one removed record and removing at least one active record. With 10
  // records, all active, Unremove Records stops here.
  if (restore ? c->active >= c->total : c->active == 0) return;
  // The selection may move the current record, so its number is kept and looked up afterwards. If
  // it is now removed or cannot be reached, the first record is shown.
  uint32_t current = c->currentRecord;
  if (!removeRecordsCommand(restore)) return;
  showCoreMessages();
  if (c->active == 0) {
    recordEntry().adding = true;
    newRecordValues();
    recordEntry().unchanged = true;
    updateNavigationBits();
    repaintStatus();
    return;
  }
  uint8_t removed = 0;
  if (gotoRecord(c, current, &removed) != 0 || removed) firstRecord(c);
  showMoved();
}

void purgeCommand() {
  DBCONTEXT* c = context();
  ModuleState& m = moduleState();
  // A pending edit is stored first, because the rebuild works from the stored records.
  if (!saved()) return;
  if (MessageBox(m.database_window, moduleText(kStringAreYouSure).c_str(), moduleText(kStringPurgeCaption).c_str(),
                 MB_OKCANCEL | MB_ICONQUESTION | MB_TASKMODAL) != IDOK)
    return;
  // The entry pane is hidden before the rebuild and shown again only when the database has come
  // back, so no field works on a table that is being replaced.
  showRecordEntry(false, m.database_window);
  SetCursor(LoadCursor(0, IDC_WAIT));
  if (beginRebuild(c) == RebuildStart::begun) endRebuild(m.database_window, c, 2);
  SetCursor(LoadCursor(0, IDC_ARROW));
  // The record remembered for Unremove Last belongs to the table as it was before the rebuild.
  c->lastRemoved = 0;
  showCoreMessages();
  // Without a table the database did not come back from the rebuild. The module then marks it
  // closed, and showDatabase hides the entry and turns off its strip buttons.
  if (!c->table) {
    markDatabaseOpen(false);
    showDatabase();
    return;
  }
  showRecordEntry(true, m.database_window);
  showFirstRecord(c);
  updateNavigationBits();
  repaintStatus();
}

void setIndexCommand() {
  if (!saved()) return;
  if (runSetIndexDialog(115)) {
    // Another index means another order, so the display starts again at its first record.
    firstRecord(context());
    showMoved();
  }
}

void createIndexesCommand() {
  DBCONTEXT* c = context();
  ModuleState& m = moduleState();
  if (!saved()) return;
  // The rebuild is begun before the dialog opens. From here on each way out must either finish it
  // with endRebuild or undo it with restoreBackups.
  if (beginRebuild(c) != RebuildStart::begun) {
    showCoreMessages();
    return;
  }
  showRecordEntry(false, m.database_window);
  if (runCreateIndexesDialog(m.database_window, c->baseName) == 1) endRebuild(m.database_window, c, 1);
  else restoreBackups(c, true);
  showCoreMessages();
  showRecordEntry(true, m.database_window);
  showFirstRecord(c);
  updateNavigationBits();
}

void deleteCommand() {
  ModuleState& m = moduleState();
  if (databaseOpen() || m.define_mode) return;
  const std::string filter = filterText(kStringFilterDatabase);
  HelpContext help(kHelpDelete);
  // The dialog lists the current directory: the one the other file dialogs start in.
  const std::string start = startDirectory();
  // "C:\DATA\" selects drive 2, since 'C' - 'A' is 2, and the directory "C:\DATA". The root "C:\"
  // has 3 characters and keeps its backslash, because "C:" alone means the drive's current
  // directory.
  if (start.size() >= 2 && start[1] == ':') {
    DosSetDrive(UINT(_UTTOUPPER(static_cast<unsigned char>(start[0])) - 'A'));
    std::string folder = start;
    if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    DosChDir(folder.c_str());
  }
  m.deleting = true;
  _FILEDELETEDLG(m.database_window, moduleText(kStringDeleteCaption).c_str(), filter.c_str(),
                 [](HWND dialog, LPCSTR path, WORD question) {
                   const int answer = DBDELETEFILE(dialog, path, question);
                   showCoreMessages();
                   return answer;
                 });
  m.deleting = false;
  discardContext();
}

void newCommand() {
  ModuleState& m = moduleState();
  if (m.report_mode || m.define_mode) return;
  // A new definition uses the same context as an open database, so that one is closed first, and a
  // refused close ends the command.
  if (databaseOpen()) {
    SendMessage(m.database_window, WM_COMMAND, CMD_CLOSE_DATABASE, 0);
    if (databaseOpen()) return;
  }
  initContext();
  m.definition_kind = 3;
  m.altering = false;
  // define_mode is set only after the window exists, so a failure here leaves the module without a
  // mode that has no window.
  if (!createDefinitionWindow(m.database_window)) return;
  m.define_mode = true;
  setDatabaseTitle();
  // In define mode the Edit Records button serves as the way out, since runCommand turns it into
  // CMD_END_DEFINE. Record movement is switched off because there are no records to show.
  setStripBit(0, kBitTextTool | kBitFieldTool | kBitEditRecords, true);
  setStripBit(0, kBitNew | kNavigationBits, false);
  setStripBit(1, kBitListView | kBitReport, false);
  repaintStatus();
}

// Load Definition: the new definition takes the form of a database defined before.
void loadDefinitionCommand() {
  ModuleState& m = moduleState();
  DBCONTEXT* c = context();
  // Loading is allowed only into an empty definition, with no field and no text object, so nothing
  // the user has placed is replaced.
  if (!m.define_mode || databaseOpen() || c->fields != 0 || c->textObjects != 0) return;
  char file[256];
  std::snprintf(file, sizeof file, "%.79s*.KDF", startDirectory().c_str());
  const std::string filter = filterText(kStringFilterDatabase);
  WORD index = 1;
  {
    // The inner block ends the help context with the file dialog, before the definition is loaded.
    HelpContext help(kHelpLoadDefinition);
    if (!_FILEOPENDLG(m.database_window, filter.c_str(), file, sizeof file, &index, nullptr, nullptr,
                      moduleText(kStringLoadDefinition).c_str()))
      return;
  }
  const FormLoad loaded = loadDefinitionForm(c, file);
  showCoreMessages();
  if (loaded != FormLoad::loaded) return;
  // The design window lays out and shows what came.
  if (HWND designer = GetDlgItem(m.database_window, kDesignWindowId)) {
    RECT area{};
    GetClientRect(designer, &area);
    // Sending the window its present size makes it lay itself out again without being moved.
    SendMessage(designer, WM_SIZE, SIZE_RESTORED, MAKELPARAM(area.right, area.bottom));
    InvalidateRect(designer, nullptr, TRUE);
  }
  repaintStatus();
}

void alterCommand() {
  ModuleState& m = moduleState();
  DBCONTEXT* c = context();
  // The same menu item starts and ends the alteration, so in define mode the command is passed on
  // as End Define.
  if (m.define_mode) {
    SendMessage(m.database_window, WM_COMMAND, CMD_END_DEFINE, 0);
    return;
  }
  if (!databaseOpen() || m.list_view || m.report_mode || !saved()) return;
  showRecordEntry(false, m.database_window);
  m.definition_kind = 3;
  if (beginRebuild(c) != RebuildStart::begun) {
    showCoreMessages();
    showDatabase();
    return;
  }
  // The rebuild has already begun, so a design window that cannot be made requires the backups to
  // be restored before the database is shown again.
  if (!createDefinitionWindow(m.database_window)) {
    restoreBackups(c, true);
    showDatabase();
    return;
  }
  // altering separates this from a new definition. endDefineCommand uses it to choose between
  // finishing the rebuild and creating new files.
  m.altering = true;
  m.define_mode = true;
  setDatabaseTitle();
  setStripBit(0, kBitTextTool | kBitFieldTool | kBitEditRecords, true);
  setStripBit(0, kBitNew | kNavigationBits, false);
  setStripBit(1, kBitListView | kBitReport, false);
  repaintStatus();
}

void destroyDefinition() {
  ModuleState& m = moduleState();
  if (HWND definition = GetDlgItem(m.database_window, 1)) DestroyWindow(definition);
  m.define_mode = false;
  setStripBit(0, kBitTextTool | kBitFieldTool | kBitEditRecords, false);
}

// Deletes every file a database of that stem may have, so no old file joins a new one.
void deleteDatabaseFiles(const std::string& stem) {
  static const char* const kExtensions[] = {".KDF", ".DBF", ".DBT", ".NX1", ".NX2", ".NX3", ".LV0", ".~DF",
                                            ".~BF", ".~BT", ".~X1", ".~X2", ".~X3", ".~LV"};
  for (const char* e : kExtensions)
    if (fileExists(stem + e)) deleteFile(stem + e);
  // The report slots are written in hexadecimal to keep one character: slot 9 is .RP9 and slot 10
  // is .RPa.
  for (int slot = 0; slot <= 10; ++slot) {
    char e[8];
    std::snprintf(e, sizeof e, ".RP%x", slot);
    if (fileExists(stem + e)) deleteFile(stem + e);
  }
}

// End Define of a new definition: the name, the indexes and the new files. False keeps
// define mode.
bool createNewDatabase() {
  ModuleState& m = moduleState();
  DBCONTEXT* c = context();
  // Only the reserved name comes round again; each other outcome leaves the loop.
  for (;;) {
    char file[256];
    std::snprintf(file, sizeof file, "%.79s*.KDF", startDirectory().c_str());
    const std::string filter = filterText(kStringFilterDatabase);
    WORD index = 1;
    HelpContext help(kHelpSaveAs);
    // Cancel returns to the design, which is kept.
    if (!_FILESAVEASDLG(m.database_window, filter.c_str(), file, sizeof file, &index, nullptr, nullptr, 0))
      return false;
    char drive[KV_PATH_PART_SIZE] = {}, directory[KV_PATH_PART_SIZE] = {}, base[KV_PATH_PART_SIZE] = {};
    __LSPLITPATH(file, drive, directory, base, nullptr);
    const std::string folder = std::string(drive) + directory;
    // The name is reserved in the data directory alone, so "address" is accepted in another
    // folder. Both sides are lowered, as file names ignore case.
    const bool inDataDirectory = lowered(folder) == lowered(m.data_directory);
    if (inDataDirectory && lowered(base) == "address") {
      moduleError(kStringReservedName);
      continue;
    }
    std::snprintf(m.remembered_directory, sizeof m.remembered_directory, "%s", folder.c_str());
    // The stem is cut to 8 characters before the old files are deleted, so the deletion and the
    // creation use the same name.
    const std::string stem = folder + std::string(base).substr(0, 8);
    // Replacing a database: all of its files go first, wherever it lies.
    deleteDatabaseFiles(stem);
    // The dialog's answer is not needed: after Cancel it has requested the definition's earlier
    // indexes, and the creation goes on with those.
    runCreateIndexesDialog(m.database_window, base);
    if (createDatabase(c, stem + ".KDF") != CreateResult::created) {
      showCoreMessages();
      // Whatever files a failed creation left are deleted, and the false answer keeps the design
      // open.
      deleteDatabaseFiles(stem);
      return false;
    }
    // The new database is closed and opened again by its path, so it goes through the same steps
    // as one chosen with Open.
    closeDatabase(c);
    showCoreMessages();
    std::snprintf(m.file_name, sizeof m.file_name, "%.8s.KDF", base);
    return openPath(stem + ".KDF");
  }
}

// End Define, End Alter: the save prompt and what it decides. Answers false when define
// mode goes on (Cancel, or a new database that was not made).
bool endDefineCommand() {
  ModuleState& m = moduleState();
  DBCONTEXT* c = context();
  m.define_cancelled = false;
  if (!m.define_mode) return true;
  // Below 0 is Cancel, 1 is save, and the other answer throws the changes away.
  const int answer = runSavePrompt();
  if (answer < 0) {
    m.define_cancelled = true;
    return false;
  }
  if (answer == 1) {
    // A database needs at least one field. Without one, nothing is written and the design stays
    // open.
    if (c->fields == 0) {
      moduleStringBox(kStringNoFields, MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    if (m.altering) {
      runCreateIndexesDialog(m.database_window, c->baseName);
      SetCursor(LoadCursor(0, IDC_WAIT));
      // The last argument decides what the rebuild keeps: 1 here finishes it with the altered
      // definition, while 0 below ends it without the changes.
      endRebuild(m.database_window, c, 1);
      // Computed fields are worked out again because the alteration may have changed them, but
      // only if the rebuild left an open table.
      if (c->table) recalculateComputedFields(c);
      SetCursor(LoadCursor(0, IDC_ARROW));
      showCoreMessages();
    } else if (!createNewDatabase()) {
      m.define_cancelled = true;
      return false;
    }
  } else if (m.altering) {
    endRebuild(m.database_window, c, 0);
    showCoreMessages();
  } else {
    // A new definition that is not saved exists only in the context, so dropping the context is
    // enough.
    discardContext();
    markDatabaseOpen(false);
  }
  destroyDefinition();
  m.altering = false;
  // After an alteration the table tells whether the database is open again. The mark has to be set
  // before the title and the panes are brought up to date, as both read it.
  if (c->table) markDatabaseOpen(true);
  setDatabaseTitle();
  showDatabase();
  return true;
}

void closeCommand() {
  ModuleState& m = moduleState();
  m.define_cancelled = false;
  if (m.define_mode) {
    // End Define may leave a database open, either the new one or the altered one. The command
    // then goes on and closes it too; a cancelled prompt stops everything.
    if (!endDefineCommand()) return;
  }
  if (!databaseOpen()) return;
  if (!saved()) return;
  // Each step that can refuse comes before the first one that closes anything, so a refusal leaves
  // the database usable.
  if (reportDesignRuns() && !endReportDesignCommand(m.database_window)) return;
  if (m.report_mode == 8) endReportPreview();
  closeDatabaseWindow();
  setStripBit(0, kBitEditRecords | kBitNew | kNavigationBits, false);
  setStripBit(1, kBitListView | kBitReport, false);
  repaintStatus();
  // The whole window is repainted so that the text for no open database appears where the panes
  // were.
  InvalidateRect(m.database_window, nullptr, TRUE);
}

void addNewCommand() {
  DBCONTEXT* c = context();
  if (!databaseOpen() || !recordEntryShown() || !saved()) return;
  addRecord();
  showCoreMessages();
  if (recordEntry().adding) {
    // The new record could not be stored: the database is opened again from its files.
    const std::string path = databaseFile(c, ".KDF");
    // The path was taken from the context above, since this call closes the database it was built
    // from.
    closeDatabaseWindow();
    if (openPath(path)) showDatabase();
    return;
  }
  updateNavigationBits();
  repaintStatus();
}

void editCommand(UINT message, bool marksChanged) {
  HWND focus = GetFocus();
  // The edit commands go only to a field of the record entry; with the focus elsewhere they do
  // nothing.
  if (!focus || GetParent(focus) != recordEntry().window) return;
  SendMessage(focus, message, 0, 0);
  if (marksChanged) recordEntry().unchanged = false;
  // An ordinary text copy takes the place of an earlier Copy Record, so Paste Record stays
  // unavailable until a record is copied again.
  if (message == WM_CUT || message == WM_COPY) recordEntry().lastClipboardCommand = CMD_COPY;
}

void scrollCommand(UINT command) {
  // Mode 8 scrolls the preview and other modes the record entry. In define mode the design window
  // takes over when there is no entry window.
  HWND target = moduleState().report_mode == 8 ? GetDlgItem(moduleState().database_window, 1) : recordEntry().window;
  if (!target && moduleState().define_mode) target = GetDlgItem(moduleState().database_window, 1);
  if (!target) return;
  switch (command) {
    case CMD_FIELD_UP: PostMessage(target, WM_VSCROLL, SB_LINEUP, 0); break;
    case CMD_FIELD_DOWN: PostMessage(target, WM_VSCROLL, SB_LINEDOWN, 0); break;
    // SB_LINEUP and SB_LINEDOWN have the same values as the codes for left and right, so they
    // serve for horizontal scrolling too.
    case CMD_FIELD_LEFT: PostMessage(target, WM_HSCROLL, SB_LINEUP, 0); break;
    default: PostMessage(target, WM_HSCROLL, SB_LINEDOWN, 0); break;
  }
}

void designCommand(UINT command) {
  ModuleState& m = moduleState();
  // The report designer is asked first, as it shares these commands. What it does not take is
  // meant for the database design and needs define mode.
  if (reportDesignCommand(command)) return;
  if (!m.define_mode) return;
  HWND definition = GetDlgItem(m.database_window, 1);
  switch (command) {
    case CMD_CREATE_TEXT:
      // The object kinds used here are 1 for a text and 4 for a field. Only fields are held to the
      // field limit.
      createObjectFromMenu(definition, 1);
      break;
    case CMD_CREATE_FIELD:
      if (fieldLimitReached()) {
        moduleError(332);
      } else {
        createObjectFromMenu(definition, 4);
      }
      break;
    case CMD_EDIT_FIELD:
      runEditObjectDialog(definition, 4);
      break;
    case CMD_EDIT_TEXT:
      runEditObjectDialog(definition, 1);
      break;
    case CMD_TEXT_TOOL:
      beginPlacement(1);
      break;
    case CMD_FIELD_TOOL:
      if (fieldLimitReached()) moduleError(332);
      else beginPlacement(4);
      break;
    case CMD_GRIDS_RULERS:
      runGridRulerDialog(m.database_window);
      layOutPanes(m.database_window);
      break;
    default: break;
  }
  showCoreMessages();
  // The focus goes back to the design window, so the keyboard works on the design after a dialog
  // closes.
  if (definition) SetFocus(definition);
}

void runCommand(HWND window, UINT command, LPARAM lParam) {
  ModuleState& m = moduleState();
  DBCONTEXT* c = context();
  // Commands also arrive from keys, the strip and posted messages, so the conditions of
  // setMenuStates are tested again here. A greyed menu item alone does not keep a command out.
  const bool entry = recordEntryShown();
  switch (command) {
    case CMD_SHOW_DATABASE: showDatabase(); break;
    case CMD_NEW: newCommand(); break;
    case CMD_OPEN: openCommand(nullptr); break;
    case CMD_CLOSE_DATABASE: closeCommand(); break;
    case CMD_CLOSE:
      if (databaseOpen() && !m.define_mode && !m.list_view && !m.report_mode) closeCommand();
      repaintStatus();
      break;
    case CMD_DELETE: deleteCommand(); break;
    case CMD_PRINT:
      if (databaseOpen() && _PRINTERSELECTED() && !m.define_mode && !m.report_mode) printCommand(window);
      break;
    case CMD_CLOSE_PREVIEW:
      if (m.report_mode == 8) {
        endReportPreview();
        // The report dialog is posted, so it opens only after the preview has been taken down and
        // this command has returned.
        PostMessage(window, WM_COMMAND, CMD_REPORT_DIALOG, 0);
      }
      break;
    case CMD_CUT:
      if (entry) editCommand(WM_CUT, true);
      break;
    case CMD_COPY:
      if (entry) editCommand(WM_COPY, false);
      break;
    case CMD_PASTE:
      if (entry) editCommand(WM_PASTE, true);
      break;
    case CMD_COPY_RECORD:
      if (entry && !m.report_mode && saved()) {
        copyRecord();
        recordEntry().lastClipboardCommand = CMD_COPY_RECORD;
      }
      break;
    case CMD_PASTE_RECORD:
      if (entry && !m.report_mode && recordEntry().lastClipboardCommand == CMD_COPY_RECORD &&
          recordEntry().clipboardCopied)
        pasteRecord();
      break;
    case CMD_FIELD_UP:
    case CMD_FIELD_DOWN:
    case CMD_FIELD_LEFT:
    case CMD_FIELD_RIGHT:
      // While a report is being designed the arrow commands belong to the designer; otherwise they
      // scroll the visible pane.
      if (!reportDesignCommand(command)) scrollCommand(command);
      break;
    case CMD_ADD_NEW:
      if (!m.report_mode) addNewCommand();
      break;
    case CMD_FIRST_RECORD:
    case CMD_LAST_RECORD:
    case CMD_NEXT_RECORD:
    case CMD_PREVIOUS_RECORD:
      // In the list view the record commands move the selected line, and the record follows from
      // it.
      if (m.list_view) {
        listNavigate(command);
        break;
      }
      if (command == CMD_NEXT_RECORD) {
        // With a single active record there is nowhere to step, so the pending edit is not saved
        // either.
        if (entry && c->active > 1) stepAndShow(1);
        break;
      }
      if (command == CMD_PREVIOUS_RECORD) {
        if (entry && c->active > 1) stepAndShow(0);
        break;
      }
      if (entry && c->active > 1 && saved()) {
        if (command == CMD_FIRST_RECORD) firstRecord(c);
        else lastRecord(c);
        showMoved();
      }
      break;
    case CMD_FIND_RECORD:
      if (databaseOpen() && !m.report_mode && (entry || m.list_view)) findCommand(false);
      break;
    case CMD_FIND_NEXT:
      if (databaseOpen() && !m.report_mode && (entry || m.list_view)) findCommand(true);
      break;
    case CMD_GO_TO_RECORD:
      if (databaseOpen() && !m.report_mode && (entry || m.list_view)) goToCommand();
      break;
    case CMD_REMOVE_RECORD:
      if (databaseOpen() && !m.report_mode && entry) removeCommand();
      break;
    case CMD_UNREMOVE_LAST:
      if (databaseOpen() && !m.report_mode && entry) unremoveCommand();
      break;
    case CMD_REMOVE_RECORDS:
    case CMD_UNREMOVE_RECORDS:
      if (databaseOpen() && !m.report_mode && !m.define_mode && entry && saved()) recordsChangedBySelection(command);
      break;
    case CMD_ALTER: alterCommand(); break;
    case CMD_LOAD_DEFINITION: loadDefinitionCommand(); break;
    case CMD_SET_INDEX:
      if (databaseOpen() && !m.report_mode && entry) setIndexCommand();
      break;
    case CMD_PURGE:
      // Purging needs at least one removed record, that is fewer active records than the total.
      if (databaseOpen() && !m.define_mode && !m.report_mode && !m.list_view && c->active < c->total) purgeCommand();
      break;
    case CMD_IMPORT:
      if (databaseOpen() && entry && !m.report_mode) importCommand();
      break;
    case CMD_EXPORT:
      if (databaseOpen() && entry && !m.report_mode) exportCommand();
      break;
    case CMD_BACKUP:
      if (databaseOpen() && !m.define_mode && !m.list_view && !m.report_mode) backupCommand();
      break;
    case CMD_CREATE_INDEXES:
      if (databaseOpen() && !m.report_mode && entry) createIndexesCommand();
      break;
    case CMD_END_DEFINE:
      if (reportDesignRuns()) endReportDesignCommand(window);
      else endDefineCommand();
      break;
    case CMD_CREATE_TEXT:
    case CMD_CREATE_FIELD:
    case CMD_CREATE_HEADER:
    case CMD_CREATE_FOOTER_TEXT:
    case CMD_CREATE_FOOTER_FIELD:
    case CMD_EDIT_FIELD:
    case CMD_EDIT_HEADER:
    case CMD_EDIT_TEXT:
    case CMD_EDIT_FOOTER_TEXT:
    case CMD_EDIT_FOOTER_FIELD:
    case CMD_TEXT_TOOL:
    case CMD_FIELD_TOOL:
    case CMD_GRIDS_RULERS:
    case CMD_HIDE_REPORT_HEADER:
    case CMD_HIDE_REPORT_FOOTER: designCommand(command); break;
    case CMD_REPORT_DIALOG:
    case CMD_REPORT: reportCommand(window, command); break;
    case CMD_EDIT_RECORDS:
      // The button leads back to the records from whichever mode is active: the list, a design or
      // the report preview.
      if (m.list_view) leaveListView(window, lParam);
      else if (m.define_mode || reportDesignRuns()) SendMessage(window, WM_COMMAND, CMD_END_DEFINE, 0);
      else if (m.report_mode == kReportPreviewMode) PostMessage(window, WM_COMMAND, CMD_CLOSE_PREVIEW, 0);
      break;
    case CMD_LIST_VIEW: listViewCommand(window); break;
    case CMD_DEFINE_LIST_VIEW: defineListViewCommand(window); break;
    case CMD_MERGE: mergeDatabaseCommand(); break;
    case CMD_STRIP_REPORT:
      if (m.define_mode || reportDesignRuns()) PostMessage(window, WM_COMMAND, CMD_END_DEFINE, 0);
      else if (databaseOpen() && m.report_mode == kReportPreviewMode) PostMessage(window, WM_COMMAND, CMD_CLOSE_PREVIEW, 0);
      else if (databaseOpen() && !m.list_view) PostMessage(window, WM_COMMAND, CMD_REPORT_DIALOG, 0);
      break;
    default: break;  // the commands of printing, lists, reports, merging and the converters
  }
  // Messages a command left pending are shown here, also for commands that do not show them on
  // their own.
  showCoreMessages();
}

void autoload() {
  // This runs both when the window is created and when it is restored, so an open database must be
  // left alone.
  if (databaseOpen()) return;
  char name[129] = {};
  _GETPRIVATEPROFILESTRING("AUTOLOAD", "DBNAME", "", name, sizeof name);
  if (!name[0] || !fileExists(name)) return;
  // Showing is posted because the window may still be in its creation; the message is handled once
  // that is complete.
  if (openPath(name)) PostMessage(moduleState().database_window, WM_COMMAND, CMD_SHOW_DATABASE, 0);
}

void readPageDefaults() {
  auto number = [](UINT id, uint16_t fallback) {
    const std::string text = moduleText(id);
    // An empty text keeps the value already in the page defaults. Text that does not start with a
    // number gives 0.
    return text.empty() ? fallback : uint16_t(std::strtoul(text.c_str(), nullptr, 10));
  };
  PageDefaults& p = pageDefaults();
  p.height = number(122, p.height);
  p.width = number(123, p.width);
  p.left = number(124, p.left);
  p.top = number(125, p.top);
  p.right = number(126, p.right);
  p.bottom = number(127, p.bottom);
  p.legalHeight = number(128, p.legalHeight);
  p.legalWidth = number(129, p.legalWidth);
  p.letterUnit = number(130, p.letterUnit);
  p.legalUnit = number(131, p.legalUnit);
}

void paintNoDatabase(HWND window) {
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint run even when there is nothing to draw, since they validate the
  // window; otherwise WM_PAINT would keep coming.
  HDC dc = BeginPaint(window, &ps);
  ModuleState& m = moduleState();
  if (!IsIconic(window) && !databaseOpen() && !m.define_mode) {
    RECT r{};
    GetClientRect(window, &r);
    const std::string text = moduleText(IDS_NO_DATABASE);
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  EndPaint(window, &ps);
}

void enable(HMENU menu, UINT command, bool on) { EnableMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); }

}  // namespace

void openDatabaseFile(LPCSTR path) {
  // An empty path is ignored here, because openCommand would take it as a request for the file
  // dialog.
  if (path && *path) openCommand(path);
}

void setDatabaseTitle() {
  ModuleState& m = moduleState();
  if (!m.database_window) return;
  // The modes come before the file name: a definition, a report design or a preview names the
  // window even while a database is open.
  std::string title = m.title;
  if (m.define_mode) title = moduleText(IDS_DEFINITION_TITLE);
  else if (reportDesignRuns()) title = reportDesignTitle();
  else if (m.report_mode == 8) title = moduleText(12) + " -- " + currentReportName();
  else if (databaseOpen() && m.file_name[0]) title = std::string(m.title) + "  (" + m.file_name + ")";
  SetWindowText(m.database_window, title.c_str());
}

// Works out the New and movement buttons from the current position. In the record entry it moves
// the current record for a moment, so it must run after the new record has been chosen and saved.
void updateNavigationBits() {
  ModuleState& m = moduleState();
  DBCONTEXT* c = context();
  BYTE bits = m.strip_bits[0] & BYTE(~(kNavigationBits | kBitNew));
  if (m.list_view && listView().listBox) {
    const int count = int(SendMessage(listView().listBox, LB_GETCOUNT, 0, 0));
    const int selection = int(SendMessage(listView().listBox, LB_GETCURSEL, 0, 0));
    if (count > 2 && selection < count - 1) bits |= kBitNext | kBitLast;
    if (selection > 2) bits |= kBitFirst | kBitPrevious;
  } else if (recordEntryShown() && databaseOpen()) {
    bits |= kBitNew;
    // Whether there is a neighbour is found by stepping to it and back. This is done only while
    // the entry is unchanged and not adding, so that the step does not disturb a record being
    // edited.
    if (c->active > 1 && c->currentRecord && recordEntry().unchanged && !recordEntry().adding) {
      const uint32_t here = c->currentRecord;
      uint8_t removed = 0;
      if (stepRecord(c, 1) == 0 && c->currentRecord != here) bits |= kBitNext | kBitLast;
      // The return to the starting record must come before the step the other way, or that step
      // would only lead back to where it began.
      gotoRecord(c, here, &removed);
      if (stepRecord(c, 0) == 0 && c->currentRecord != here) bits |= kBitFirst | kBitPrevious;
      gotoRecord(c, here, &removed);
    } else if (c->active > 1) {
      // A changed or new record is not stepped away from; Next and Last are offered without a
      // test.
      bits |= kBitNext | kBitLast;
    }
  }
  if (bits != m.strip_bits[0]) {
    m.strip_bits[0] = bits;
    applyStripBits();
  }
}

// This is called for each popup as it opens. Commands the popup does not contain are not found by
// EnableMenuItem and have no effect, so one list serves all menus.
void setMenuStates(HMENU popup) {
  ModuleState& m = moduleState();
  DBCONTEXT* c = context();
  const bool open = databaseOpen();
  const bool entry = recordEntryShown();
  const bool define = m.define_mode;
  const bool report = m.report_mode != 0;
  const bool list = m.list_view;
  enable(popup, CMD_NEW, !report && !define);
  enable(popup, CMD_OPEN, !report && !define);
  enable(popup, CMD_DELETE, !open && !define);
  enable(popup, CMD_BACKUP, open && !define && !list && !report);
  enable(popup, CMD_CLOSE, open && !define && !list && !report);
  enable(popup, CMD_PRINT, open && _PRINTERSELECTED() && !report && !define);
  HWND focus = GetFocus();
  const bool inEdit = entry && focus && GetParent(focus) == recordEntry().window;
  DWORD selection = inEdit ? DWORD(SendMessage(focus, EM_GETSEL, 0, 0)) : 0;
  // EM_GETSEL returns the start in the low word and the end in the high word. 0x00050002 selects
  // characters 2 to 4, and equal words mean only a caret, with nothing to cut or copy.
  const bool selected = LOWORD(selection) != HIWORD(selection);
  enable(popup, CMD_CUT, inEdit && selected);
  enable(popup, CMD_COPY, inEdit && selected);
  enable(popup, CMD_PASTE, inEdit && IsClipboardFormatAvailable(CF_TEXT));
  enable(popup, CMD_COPY_RECORD, entry && !recordEntry().clipboard.empty() && !report);
  enable(popup, CMD_PASTE_RECORD, entry && !recordEntry().clipboard.empty() && !report &&
                                      recordEntry().lastClipboardCommand == CMD_COPY_RECORD &&
                                      recordEntry().clipboardCopied);
  const bool records = open && !report && entry;
  enable(popup, CMD_ADD_NEW, records);
  enable(popup, CMD_FIND_RECORD, open && !report && (list || entry));
  enable(popup, CMD_FIND_NEXT, open && !report && (list || entry) && !findChoice().text.empty());
  enable(popup, CMD_GO_TO_RECORD, open && !report && (list || entry));
  enable(popup, CMD_REMOVE_RECORD, records && c->active > 0);
  enable(popup, CMD_UNREMOVE_LAST, records && c->active > 0 && c->lastRemoved > 0);
  enable(popup, CMD_REMOVE_RECORDS, records && !define && c->active > 0);
  enable(popup, CMD_UNREMOVE_RECORDS, records && !define && c->active < c->total);
  // The movement items follow the strip's bits, so menu and buttons agree as long as
  // updateNavigationBits has run after the last change.
  enable(popup, CMD_FIRST_RECORD, m.strip_bits[0] & kBitFirst);
  enable(popup, CMD_PREVIOUS_RECORD, m.strip_bits[0] & kBitPrevious);
  enable(popup, CMD_NEXT_RECORD, m.strip_bits[0] & kBitNext);
  enable(popup, CMD_LAST_RECORD, m.strip_bits[0] & kBitLast);
  enable(popup, CMD_ALTER, define || (open && !list && !report && entry));
  enable(popup, CMD_SET_INDEX, records);
  enable(popup, CMD_CREATE_INDEXES, records);
  enable(popup, CMD_PURGE, open && !define && !report && !list && c->active < c->total);
  enable(popup, CMD_MERGE, open && entry && !report);
  enable(popup, CMD_EXPORT, open && entry && !report);
  enable(popup, CMD_IMPORT, open && entry && !report);
  enable(popup, CMD_REPORT, open && !define);
  enable(popup, CMD_LIST_VIEW, open && entry && !list);
  enable(popup, CMD_EDIT_RECORDS, list);
  // A report mode other than 8, the preview, counts as the designer.
  const bool designer = report && m.report_mode != 8;
  enable(popup, CMD_CREATE_TEXT, define || designer);
  enable(popup, CMD_CREATE_FIELD, (define || designer) && !fieldLimitReached());
  enable(popup, CMD_CREATE_HEADER, designer);
  enable(popup, CMD_CREATE_FOOTER_TEXT, designer);
  enable(popup, CMD_CREATE_FOOTER_FIELD, designer);
  enable(popup, CMD_EDIT_FIELD, define && c->fields > 0);
  enable(popup, CMD_EDIT_TEXT, define && c->textObjects > 0);
  enable(popup, CMD_EDIT_HEADER, false);
  enable(popup, CMD_EDIT_FOOTER_TEXT, false);
  enable(popup, CMD_EDIT_FOOTER_FIELD, false);
  enable(popup, CMD_LOAD_DEFINITION, define && !open && c->fields == 0 && c->textObjects == 0);
  enable(popup, CMD_GRIDS_RULERS, define || designer);
  enable(popup, CMD_DEFINE_LIST_VIEW, open && (list || entry) && !define && !report);
  enable(popup, CMD_HIDE_REPORT_HEADER, designer);
  enable(popup, CMD_HIDE_REPORT_FOOTER, designer);
  setReportMenuStates(popup);
  // GetMenuState answers -1 for an item that is not in this popup, so the palette item is touched
  // only where it exists.
  if (GetMenuState(popup, CMD_FRAME_PALETTE, MF_BYCOMMAND) != UINT(-1)) {
    enable(popup, CMD_FRAME_PALETTE, true);
    CheckMenuItem(popup, CMD_FRAME_PALETTE, MF_BYCOMMAND | (_ISQBPALETTEVISIBLE(m.palette) ? MF_CHECKED : MF_UNCHECKED));
  }
  // The Alter item names End Alter in define mode.
  if (GetMenuState(popup, CMD_ALTER, MF_BYCOMMAND) != UINT(-1)) {
    const std::string text = define ? moduleText(kStringEndAlter) : std::string("&Alter\bAlt+A");
    // ModifyMenu sets the item's state together with its text, so the enabled or greyed flag has
    // to be given again.
    ModifyMenu(popup, CMD_ALTER, MF_BYCOMMAND | MF_STRING | (define || (open && entry) ? MF_ENABLED : MF_GRAYED),
               CMD_ALTER, text.c_str());
  }
}

LRESULT DBWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ModuleState& m = moduleState();
  switch (message) {
    case WM_CREATE:
      // The window handle and the cleared modes come first, because the autoload below uses both
      // the handle and the open state.
      m.database_window = window;
      m.define_mode = m.list_view = false;
      m.report_mode = 0;
      installRecordEntryHooks();
      readPageDefaults();
      resetPrinterFont(m.printer_ic);
      installReportOutput();
      autoload();
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_MDIACTIVATE:
      // wParam is nonzero when the child is being activated. The frame is told only once the
      // module has started.
      if (wParam && m.started) {
        SendMessage(m.frame_window, FM_CHILDACTIVATED, m.module_index, LPARAM(window));
        setFrameItems(IsIconic(window) != 0);
      }
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_SIZE:
      // A size of 0 by 0 is passed over, so the panes are not squeezed to nothing.
      if (wParam == SIZE_MINIMIZED) setFrameItems(true);
      else if (LOWORD(lParam) || HIWORD(lParam)) {
        layOutPanes(window);
        repaintStatus();
      }
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_SETFOCUS:
      // The focus goes to the pane being shown, tested from the list and the preview to the entry
      // and the design windows. A minimised window keeps it, as no pane is visible.
      if (!IsIconic(window)) {
        // Back to the field the user was in, as after a dialog or another window.
        if (m.list_view && listView().listBox) SetFocus(listView().listBox);
        else if (m.report_mode == 8 && GetDlgItem(window, 1)) SetFocus(GetDlgItem(window, 1));
        else if (recordEntryShown()) focusLastField();
        else if (HWND definition = GetDlgItem(window, 1)) SetFocus(definition);
        else if (HWND container = reportContainer()) SetFocus(container);
      }
      return 0;
    case WM_PAINT: paintNoDatabase(window); return 0;
    case WM_QUERYOPEN:
      // Restoring the window forgets the remembered directory, so the file dialogs start in the
      // data directory again.
      m.remembered_directory[0] = '\0';
      setFrameItems(false);
      autoload();
      return TRUE;
    case WM_CLOSE:
      // The message is not passed on, because the default handling would destroy the window. A
      // refused close leaves it as it is.
      if (queryCloseDatabase()) ShowWindow(window, SW_MINIMIZE);
      return 0;
    case WM_INITMENUPOPUP:
      // The high word of lParam is set for the system menu, which holds none of these commands.
      if (!IsIconic(window) && !HIWORD(lParam)) setMenuStates(HMENU(wParam));
      return 0;
    case WM_COMMAND:
      // The control's number arrives in wParam and its notification code in the high word of
      // lParam, so the list box is told apart from the menu commands by its number.
      if (wParam == kListBoxId) listNotification(window, HIWORD(lParam));
      else runCommand(window, UINT(wParam), lParam);
      return 0;
    case WM_DRAWITEM:
      if (wParam != kListBoxId) return DefMDIChildProc(window, message, wParam, lParam);
      drawListItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_VKEYTOITEM:
      // The answer -1 leaves the key to the list box's own handling, and -2 tells it that the key
      // has been dealt with.
      if (!m.list_view) return -1;
      if (wParam == VK_ESCAPE) {
        // Escape goes back to the record kept before the list view, whereas Return below opens the
        // selected one.
        PostMessage(window, WM_COMMAND, CMD_EDIT_RECORDS, kBackToKeptRecord);
        return -2;
      }
      if (wParam == VK_RETURN) {
        if (listSelection() > 1) PostMessage(window, WM_COMMAND, CMD_EDIT_RECORDS, 0);
        return -2;
      }
      return -1;
    default: return DefMDIChildProc(window, message, wParam, lParam);
  }
}

}  // namespace kvdbmn
