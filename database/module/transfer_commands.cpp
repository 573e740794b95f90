/*
 * Runs import, export and backup of the open database, and turns a foreign table into a new
 * database. The three commands first call saveIfChanged and stop when it answers false; then they
 * ask for a file or directory, check the choice, work under a wait cursor and report the outcome
 * in boxes. A completed import or export ends at the first record, so the current record moves.
 * The commands share the module state and the one database context. convertForOpen opens nothing
 * itself: it answers a path, and an empty one leaves its caller nothing to open.
 */
#include "transfer_commands.h"

#include <kvutil.h>
#include <w16/kernel.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "csv_transfer.h"
#include "database_backup.h"
#include "database_window.h"
#include "db_lifecycle.h"
#include "design_window.h"
#include "file_access.h"
#include "formula.h"
#include "layout_objects.h"
#include "module_boxes.h"
#include "module_ids.h"
#include "module_state.h"
#include "record_access.h"
#include "record_entry.h"
#include "record_selection.h"
#include "selection_dialog.h"
#include "table_conversion.h"

namespace kvdbmn {

namespace {

// Strings with placeholders go through formatted, so a change to such a text must keep the order
// and types of the values passed there.
enum : UINT {
  kStringInvalidType = 31,
  kStringNoneSelected = 305,
  kStringUnreadableImport = 306,
  kStringReservedName = 333,
  kStringAlreadyExists = 363,
  kStringSaveTessaly = 362,
  kStringSaveDbf = 364,
  kStringFilterDatabase = 370,
  kStringFilterCsv = 372,
  kStringImportNoSpace = 550,
  kStringBackupNoSpace = 551,
  kStringCannotWriteRecord = 553,
  kStringImportTitle = 566,
  kStringBackupExists = 572,
  kStringWarning = 573,
  kStringExportSelection = 574,
  kStringExportTitle = 579,
  kStringValuesLeftBlank = 1144,
  kStringOwnFileExport = 1145,
  kStringOwnFileImport = 1146,
  kStringRecordsNotConverted = 1147,
};
constexpr DWORD kHelpExport = 5033, kHelpImport = 5035;
constexpr char kLowMemory[] = "Low memory, could not perform operation.";


// The destructor puts the arrow back on every way out of the block, early returns included, such
// as the one in backupCommand when suspendDatabase fails.
class WaitCursor {
 public:
  WaitCursor() { SetCursor(LoadCursor(0, IDC_WAIT)); }
  ~WaitCursor() { SetCursor(LoadCursor(0, IDC_ARROW)); }
};

// Makes the list form the file dialogs take: "A|*.x" becomes A, zero, *.x, zero, and the string's
// own terminator adds the second zero that ends the list. Pass the result on as a std::string or
// by c_str; rebuilding it from a char pointer would stop at the first zero.
std::string filterText(UINT id) {
  std::string text = moduleText(id);
  std::replace(text.begin(), text.end(), '|', '\0');
  text.push_back('\0');
  return text;
}

// The remembered directory wins over the data directory. C:\DATA gets a closing backslash, while
// C: stays as it is, since a backslash there would turn the drive's current directory into its
// root.
std::string startDirectory() {
  ModuleState& m = moduleState();
  std::string directory = m.remembered_directory[0] ? m.remembered_directory : m.data_directory;
  if (!directory.empty() && directory.back() != '\\' && directory.back() != ':') directory += '\\';
  return directory;
}

// The values reach snprintf unchecked, so each must have the type its placeholder expects, hence
// the casts at the calls. Text beyond 511 characters is cut.
std::string formatted(UINT id, auto... values) {
  char text[512];
  std::snprintf(text, sizeof text, moduleText(id).c_str(), values...);
  return text;
}

// A file error: the string (at most 50 characters) and the path, with the hand icon.
void showFileError(int id, const std::string& path) {
  moduleBox(moduleText(UINT(id)).substr(0, 50) + path, MB_OK | MB_ICONHAND);
}

// Whether a path names one of the open database's files, however it is spelt.
bool isOwnFile(const std::string& path) {
  DBCONTEXT* c = &dbContext();
  std::vector<std::string> own = backupFileNames(c);
  // Memo, list view and index names are added to the backup list, so choosing one of them is
  // refused too, whether or not the database has such a file now.
  for (const char* e : {".DBT", ".LV0", ".NX1", ".NX2", ".NX3"}) own.push_back(databaseFile(c, e));
  return std::any_of(own.begin(), own.end(), [&](const std::string& f) { return DosSameFile(f.c_str(), path.c_str()); });
}

void showFirst() {
  DBCONTEXT* c = &dbContext();
  showFirstRecord(c);
  updateNavigationBits();
  showCoreMessages();
}

// The path is taken before the close, while the context still describes this database. SendMessage
// returns only after the window has handled the command; a database that is still open then is
// left alone rather than opened a second time.
void reopenDatabase() {
  DBCONTEXT* c = &dbContext();
  const std::string path = databaseFile(c, ".KDF");
  SendMessage(moduleState().database_window, WM_COMMAND, CMD_CLOSE_DATABASE, 0);
  if (!databaseOpen()) openDatabaseFile(path.c_str());
}

}  // namespace

void importCommand() {
  ModuleState& m = moduleState();
  DBCONTEXT* c = &dbContext();
  if (!saveIfChanged()) return;
  char file[256];
  // The directory is cut to 79 characters, so the pattern takes at most 85 of the 256 bytes. The
  // dialog then puts the chosen path in the same buffer.
  std::snprintf(file, sizeof file, "%.79s*.csv", startDirectory().c_str());
  const std::string filter = filterText(kStringFilterCsv);
  WORD index = 1;
  {
    HelpContext help(kHelpImport);
    if (!_FILEOPENDLG(m.database_window, filter.c_str(), file, sizeof file, &index, nullptr, nullptr,
                      moduleText(kStringImportTitle).c_str()))
      return;
  }
  // Importing from one of the database's own files would read a file that the import itself
  // changes, so this comes before any reading.
  if (isOwnFile(file)) {
    moduleBox(moduleText(kStringOwnFileImport), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  ImportOutcome outcome;
  {
    WaitCursor wait;
    outcome = importCsv(c, file);
  }
  switch (outcome.result) {
    case ImportOutcome::noSpace:
      // The need is shown in whole kilobytes, rounded down: 10000 bytes appear as 9.
      moduleBox(formatted(kStringImportNoSpace, outcome.drive, (unsigned long)(outcome.needed / 1024)), MB_OK | MB_ICONHAND);
      return;
    case ImportOutcome::unreadable: moduleError(kStringUnreadableImport); return;
    case ImportOutcome::notWritten:
      moduleBox(moduleText(kStringCannotWriteRecord), MB_OK | MB_ICONHAND);
      // What the engine holds may differ from the files now: the database is read anew.
      reopenDatabase();
      return;
    case ImportOutcome::done: break;
  }
  if (outcome.written) {
    WaitCursor wait;
    recalculateComputedFields(c);
  }
  // Nothing entered before the import may count as a pending change once the first record is
  // shown, so the entry goes back to an existing, unchanged record.
  recordEntry().adding = false;
  recordEntry().unchanged = true;
  if (outcome.refused)
    moduleBox(formatted(kStringValuesLeftBlank, (unsigned long)outcome.refused, (unsigned long)outcome.firstRefusedLine),
              MB_OK | MB_ICONEXCLAMATION);
  showFirst();
}

void exportCommand() {
  ModuleState& m = moduleState();
  DBCONTEXT* c = &dbContext();
  if (!saveIfChanged()) return;
  {
    HelpContext help(kHelpExport);
    // The choices are not returned by the dialog but read back from the module state below, where
    // they also stay for the next export.
    if (!runSelectionDialog(m.database_window, moduleState().criteria.exportBlock, moduleState().criteria.exportSort, &moduleState().criteria.exportDirections,
                            moduleText(kStringExportSelection).c_str()))
      return;
  }
  char file[256];
  std::snprintf(file, sizeof file, "%.79s*.csv", startDirectory().c_str());
  const std::string filter = filterText(kStringFilterCsv);
  WORD index = 1;
  if (!_FILESAVEASDLG(m.database_window, filter.c_str(), file, sizeof file, &index,
                      moduleText(kStringExportTitle).c_str(), nullptr, 0))
    return;
  if (isOwnFile(file)) {
    moduleBox(moduleText(kStringOwnFileExport), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The list is allocated only once the file is settled. From here on every path has to reach
  // freeRecordList, which is why failures are kept in count and result instead of returning at
  // once.
  if (!allocRecordList(c)) {
    moduleBox(kLowMemory, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  ExportResult result = ExportResult::done;
  uint32_t count = 0;
  {
    WaitCursor wait;
    const SelectionRange range =
        readSelectionRange(std::span<const uint8_t, kSelectionBlockBytes>(moduleState().criteria.exportBlock, kSelectionBlockBytes));
    const int answer = selectRecords(c, moduleRecordList(), range, 1, &count);
    // Only an answer of 1 with records found is sorted and written. Lack of memory is marked by a
    // count of UINT32_MAX, which the messages below test before they test for zero.
    if (answer == 1 && count > 0) {
      sortRecordList(c, moduleRecordList(), moduleState().criteria.exportSort, moduleState().criteria.exportDirections, count);
      result = exportCsv(c, file, moduleRecordList().first(count));
    } else if (answer == kStatusNoMemory) {
      count = UINT32_MAX;
    }
  }
  freeRecordList();
  if (count == UINT32_MAX) moduleBox(kLowMemory, MB_OK | MB_ICONEXCLAMATION);
  else if (count == 0) moduleError(kStringNoneSelected);
  else if (result == ExportResult::cannotCreate) showFileError(kStringNoDestinationFile, file);
  else if (result == ExportResult::writeFailed) showFileError(kStringWritingDestination, file);
  showFirst();
}

void backupCommand() {
  ModuleState& m = moduleState();
  DBCONTEXT* c = &dbContext();
  if (!saveIfChanged()) return;
  const std::string own = databaseFile(c, ".KDF");
  const std::string base = c->baseName;
  const std::vector<std::string> files = backupFileNames(c);
  std::string target;
  // Asks again until a directory will do: the database's own directory or a drive without room
  // leads back to the dialog, while cancelling or a file error ends the command.
  for (;;) {
    char directory[128] = {};
    OFSTRUCT of{};
    if (!_SELECTDIRDLG(m.database_window, "*.*", directory, &of)) return;
    target = directory;
    if (!target.empty() && target.back() != '\\') target += '\\';
    if (DosSameFile((target + base + ".KDF").c_str(), own.c_str())) {
      moduleError(kStringSameDirectory);
      continue;
    }
    uint64_t needed = 0;
    char drive = 0;
    BackupProblem problem;
    // Below 0 a file error is described in problem, 0 means too little room on the drive, and
    // above 0 the backup can go on.
    const int room = checkBackupSpace(files, target, &needed, &drive, &problem);
    if (room < 0) {
      showFileError(problem.message, problem.path);
      return;
    }
    if (room == 0) {
      moduleBox(formatted(kStringBackupNoSpace, drive, (unsigned long)(needed / 1024)), MB_OK | MB_ICONHAND);
      continue;
    }
    break;
  }
  // Only the .KDF is looked for, as the sign of an earlier backup under this name. The question
  // comes before anything in the target is touched.
  if (fileExists(target + base + ".KDF")) {
    const std::string question = formatted(kStringBackupExists, base.c_str());
    if (MessageBox(m.database_window, question.c_str(), moduleText(kStringWarning).c_str(),
                   MB_YESNO | MB_ICONEXCLAMATION | MB_TASKMODAL) != IDYES)
      return;
  }
  BackupProblem problem;
  bool copied = false;
  {
    WaitCursor wait;
    // The copy runs between suspend and resume, and resume follows a failed copy as well, so a
    // copying error does not leave the database suspended.
    if (!suspendDatabase(target + base + ".KDF", false)) {
      showCoreMessages();
      return;
    }
    copied = backupDatabase(files, target, &problem);
    resumeDatabase(false);
  }
  if (!copied) {
    if (problem.message == kStringSameDirectory) moduleError(kStringSameDirectory);
    else showFileError(problem.message, problem.path);
  }
  if (c->table) {
    showRecord();
    focusLastField();
    updateNavigationBits();
  }
  showCoreMessages();
}

std::string convertForOpen(const std::string& source, int fileType) {
  ModuleState& m = moduleState();
  char base[KV_PATH_PART_SIZE] = {}, extension[KV_PATH_PART_SIZE] = {};
  __LSPLITPATH(source.c_str(), nullptr, nullptr, base, extension);
  // The extension includes its dot, so its letter is at [1]: .DBF gives d, and .fol, like whatever
  // else does not start with d, is converted as Tessaly.
  const bool dbase = _UTTOLOWER(static_cast<unsigned char>(extension[1])) == 'd';
  FormCell cell;
  measureFontCell(m.database_window, HFONT(GetStockObject(SYSTEM_FIXED_FONT)), &cell.width, &cell.height);
  cell.snap = [](RECT* r) { snapToGrid(r, 0); };
  const std::string title =
      formatted(dbase ? kStringSaveDbf : kStringSaveTessaly, m.title, base, extension);
  const std::string filter = filterText(kStringFilterDatabase);
  std::string chosen;
  // Each refusal below starts the dialog afresh. Nothing is created until a name has passed all
  // the checks.
  for (;;) {
    char file[256] = {};
    std::snprintf(file, sizeof file, "%.79s*.kdf", startDirectory().c_str());
    WORD index = 1;
    if (!_FILESAVEASDLG(m.database_window, filter.c_str(), file, sizeof file, &index, title.c_str(), nullptr, 0))
      return {};
    chosen = file;
    const char* e = _GETFILEEXT(file);
    std::string ext = e ? e : "";
    // A name without an extension gets one: CLIENTS and CLIENTS. both become CLIENTS.kdf.
    if (ext.empty() || ext == ".") {
      if (!ext.empty()) chosen.pop_back();
      chosen += ".kdf";
      ext = ".kdf";
    }
    for (char& ch : ext) ch = char(_UTTOLOWER(static_cast<unsigned char>(ch)));
    if (ext != ".kdf") {
      moduleStringBox(kStringInvalidType, MB_OK | MB_ICONEXCLAMATION);
      continue;
    }
    char drive[KV_PATH_PART_SIZE] = {}, directory[KV_PATH_PART_SIZE] = {}, name[KV_PATH_PART_SIZE] = {};
    __LSPLITPATH(chosen.c_str(), drive, directory, name, nullptr);
    const std::string folder = std::string(drive) + directory;
    std::string dataDirectory = m.data_directory;
    if (!dataDirectory.empty() && dataDirectory.back() != '\\') dataDirectory += '\\';
    std::string lowered = name;
    for (char& ch : lowered) ch = char(_UTTOLOWER(static_cast<unsigned char>(ch)));
    // The name is refused in any mix of case, but only in the data directory; an ADDRESS.KDF
    // elsewhere passes.
    if (lowered == "address" && DosSameFile((folder + "ADDRESS.KDF").c_str(), (dataDirectory + "ADDRESS.KDF").c_str())) {
      moduleError(kStringReservedName);
      continue;
    }
    const std::string stem = folder + name;
    std::string existing;
    // The new database needs its table under the same stem, so an existing .DBF blocks the name
    // too. Converting CLIENTS.DBF to CLIENTS.KDF in the same directory is therefore refused.
    if (fileExists(chosen)) existing = chosen;
    else if (fileExists(stem + ".DBF")) existing = stem + ".DBF";
    if (!existing.empty()) {
      MessageBox(m.database_window, formatted(kStringAlreadyExists, existing.c_str()).c_str(), m.title,
                 MB_OK | MB_ICONHAND | MB_TASKMODAL);
      continue;
    }
    std::snprintf(m.remembered_directory, sizeof m.remembered_directory, "%.64s", folder.c_str());
    break;
  }
  ConversionOutcome out;
  {
    WaitCursor wait;
    out = convertTable(dbase ? SourceKind::dbase : SourceKind::tessaly, source, chosen, cell, fileType == 3);
  }
  if (out.message) {
    std::string text = moduleText(UINT(out.message));
    // The detail is always text, but the short block string takes a number, so a detail of "12" is
    // turned into the int 12 before formatting.
    if (text.find('%') != std::string::npos) {
      text = out.message == kStringShortBlock ? formatted(UINT(out.message), std::atoi(out.detail.c_str()))
                                              : formatted(UINT(out.message), out.detail.c_str());
    }
    MessageBox(GetActiveWindow() ? GetActiveWindow() : m.database_window, text.c_str(), m.title,
               MB_OK | (out.message == kStringShortBlock ? MB_ICONINFORMATION : MB_ICONHAND) | MB_TASKMODAL);
    return {};
  }
  showCoreMessages();
  if (!out.created) return {};
  if (out.memoMissing) moduleStringBox(kStringMemoFileMissing, MB_OK | MB_ICONEXCLAMATION);
  if (out.notWritten)
    moduleBox(formatted(kStringRecordsNotConverted, (unsigned long)out.notWritten), MB_OK | MB_ICONEXCLAMATION);
  return out.createStatus == 0 ? chosen : std::string();
}

}  // namespace kvdbmn
