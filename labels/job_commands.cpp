// Job and template files, and the commands on them: New (with its template dialog), Open,
// Save, Save As, Delete, Set Database and Insert Field.
#include <kvutil.h>
#include <module_protocol.h>
#include <whole_file_save.h>
#include <w16/windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "database_calls.h"
#include "label_exports.h"
#include "label_ids.h"
#include "label_merge.h"
#include "label_module.h"

namespace labels {
namespace {

// A filter from the module's RCDATA: pairs of texts ending in an empty one.
std::string filterResource(UINT id) {
  const ModuleState& m = state();
  std::string out;
  const HRSRC found = FindResource(m.module_instance, MAKEINTRESOURCE(id), RT_RCDATA);
  const HGLOBAL data = found ? LoadResource(m.module_instance, found) : 0;
  if (data) {
    const char* p = static_cast<const char*>(LockResource(data));
    const DWORD size = SizeofResource(m.module_instance, found);
    if (p) out.assign(p, p + size);
    FreeResource(data);
  }
  // The two zeros end the list even when the resource is missing or lacks its own ending, so the
  // dialogs get an empty list rather than reading past the text.
  out.append(2, '\0');
  return out;
}

// Sets the help context for a dialog and puts the previous one back afterwards.
class HelpContext {
 public:
  explicit HelpContext(DWORD context) : saved_(state().help_context) { state().help_context = context; }
  ~HelpContext() { state().help_context = saved_; }
  HelpContext(const HelpContext&) = delete;
  HelpContext& operator=(const HelpContext&) = delete;

 private:
  DWORD saved_;
};

// Asks for 1644 bytes, one more than a job file's 1643. A read error gives an empty vector, which
// parseJobFile refuses as a bad header.
std::vector<uint8_t> readWhole(HFILE file) {
  std::vector<uint8_t> bytes(kFileBytes + 1);
  const UINT got = _lread(file, bytes.data(), static_cast<UINT>(bytes.size()));
  bytes.resize(got == static_cast<UINT>(HFILE_ERROR) ? 0 : got);
  return bytes;
}

// The parts are joined without a separator, so program_directory has to end in a backslash and the
// extension resource has to come without its dot.
std::string templatePath(const char* name) {
  return std::string(state().program_directory) + name + "." + text(IDS_TEMPLATE_EXTENSION);
}

// The built-in names are the strings initModule loads, compared without regard to case. They have
// no template file, so callers ask here before they look for one.
bool builtIn(const char* name) {
  return lstrcmpi(name, state().label_name) == 0 || lstrcmpi(name, state().envelope_name) == 0;
}

// Loads a template by its name into the job: the built-in ones from the defaults.
bool loadTemplate(const char* name) {
  ModuleState& m = state();
  if (lstrcmpi(name, m.label_name) == 0) {
    setJobDefaults(m.job, 0, m.printer);
    // The name goes in after setJobDefaults, which rebuilds the whole record and leaves its own
    // template name there.
    lstrcpyn(m.job.template_name, m.label_name, sizeof m.job.template_name);
    return true;
  }
  if (lstrcmpi(name, m.envelope_name) == 0) {
    setJobDefaults(m.job, 1, m.printer);
    lstrcpyn(m.job.template_name, m.envelope_name, sizeof m.job.template_name);
    return true;
  }
  // A template from a file keeps the template_name stored in it; chooseFirstJob and commandNew
  // then put the chosen name over it.
  return readJobFile(name, true);
}

// The New File dialog's state.
struct NewJobDialog {
  // Outlives the dialog: commandNew reads it after DialogBox returns, so endNewDialog leaves it
  // alone.
  char chosen[81] = {};
  bool loaded = false;   // the job holds the selected template
  bool warned = false;   // the paper warning was shown for this preview
  char directory[128] = {};
};
// Shared by the dialog procedure, the preview accessors and commandNew. WM_INITDIALOG resets it,
// so nothing carries over from an earlier dialog.
NewJobDialog g_new;

// Gives an empty name when nothing is selected, which callers test before using it; a longer entry
// is cut to size - 1 characters.
void selectedTemplate(HWND dialog, char* name, int size) {
  name[0] = 0;
  const LRESULT at = SendDlgItemMessage(dialog, IDC_TEMPLATE_LIST, LB_GETCURSEL, 0, 0);
  if (at == LB_ERR) return;
  char entry[128] = {};
  SendDlgItemMessage(dialog, IDC_TEMPLATE_LIST, LB_GETTEXT, WPARAM(at), reinterpret_cast<LPARAM>(entry));
  lstrcpyn(name, entry, size);
}

// The preview loads the template into the live job, not into a scratch one, which is why
// commandNew copies the job before the dialog opens. With the box unchecked, or nothing selected,
// the job stays as it is and loaded turns false.
void previewSelection(HWND dialog) {
  g_new.loaded = false;
  if (IsDlgButtonChecked(dialog, IDC_PREVIEW_TEMPLATE)) {
    char name[81];
    selectedTemplate(dialog, name, sizeof name);
    if (name[0]) g_new.loaded = loadTemplate(name);
  }
  // Each new preview may warn about the paper once more.
  g_new.warned = false;
  InvalidateRect(GetDlgItem(dialog, IDC_PREVIEW_BOX), nullptr, TRUE);
}

// Lists the template files without their extension, then the two built-in names, and selects the
// default one. A found file named like a built-in template is left out, since loadTemplate would
// never reach it.
void fillTemplates(HWND dialog) {
  ModuleState& m = state();
  const std::string pattern = std::string(m.program_directory) + "*." + text(IDS_TEMPLATE_EXTENSION);
  DOSFINDDATA found{};
  for (UINT rc = DosFindFirst(pattern.c_str(), 0, &found); rc == 0; rc = DosFindNext(&found)) {
    std::string name = found.name;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    if (!builtIn(name.c_str()))
      SendDlgItemMessage(dialog, IDC_TEMPLATE_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  SendDlgItemMessage(dialog, IDC_TEMPLATE_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m.label_name));
  SendDlgItemMessage(dialog, IDC_TEMPLATE_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m.envelope_name));
  char wanted[81] = {};
  _GETPRIVATEPROFILESTRING(m.title, text(IDS_NEW_TEMPLATE_KEY).c_str(), m.label_name, wanted, sizeof wanted);
  LRESULT at = SendDlgItemMessage(dialog, IDC_TEMPLATE_LIST, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(wanted));
  // The stored default may name a template that is no longer there; the built-in label then takes
  // the selection.
  if (at == LB_ERR)
    at = SendDlgItemMessage(dialog, IDC_TEMPLATE_LIST, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(m.label_name));
  SendDlgItemMessage(dialog, IDC_TEMPLATE_LIST, LB_SETCURSEL, WPARAM(at), 0);
}

// The current drive and directory, kept while the dialog lists the program directory.
void rememberDirectory() {
  // DOS counts drives from 0 for A and gives the directory without drive or leading backslash, so
  // drive 2 and "JOBS" become "C:\JOBS".
  const UINT drive = DosGetDrive();
  char directory[64] = {};
  DosGetCurDir(0, directory);
  std::snprintf(g_new.directory, sizeof g_new.directory, "%c:\\%s", 'A' + drive, directory);
}

// Both ways out of the dialog, OK and Cancel, pass through here, so the drive and directory are
// put back whichever the user takes.
void endNewDialog(HWND dialog, int result) {
  if (g_new.directory[0]) {
    // Changing the directory in DOS does not change the current drive, so the drive is set on its
    // own first.
    DosSetDrive(UINT(g_new.directory[0] - 'A'));
    DosChDir(g_new.directory);
  }
  g_new.loaded = g_new.warned = false;
  EndDialog(dialog, result);
}

}  // namespace

bool templatePreviewLoaded() { return g_new.loaded; }
// Returned by reference, so that the caller can set the flag as well as read it.
bool& templatePaperWarned() { return g_new.warned; }

// The prefix follows the job's mode, so the new job has to be in place before the call. Clearing
// saved makes the next Save ask for a file name instead of writing to the generated one.
void nextJobName() {
  ModuleState& m = state();
  // Runs from 1 to 99 and round again: 0 gives 1, 98 gives 99, and 99 gives 99 % 99 + 1 = 1.
  m.name_counter = m.name_counter % 99 + 1;
  const std::string name = text(m.job.envelope() ? IDS_ENVELOPE_JOB : IDS_LABEL_JOB) + std::to_string(m.name_counter) + "." +
                           text(IDS_JOB_EXTENSION);
  lstrcpyn(m.job_name, name.c_str(), sizeof m.job_name);
  m.saved = false;
}

// For a database or address book the fields are read from the .DBF of the same name beside it:
// C:\DATA\CLIENTS.KDF gives C:\DATA\CLIENTS.DBF. The other types are their own data file and come
// back unchanged.
std::string dataFileOf(const char* source, int type) {
  if (type != kSourceDatabase && type != kSourceBook) return source;
  char drive[KV_PATH_PART_SIZE] = {}, directory[KV_PATH_PART_SIZE] = {}, name[KV_PATH_PART_SIZE] = {};
  __LSPLITPATH(source, drive, directory, name, nullptr);
  return std::string(drive) + directory + name + ".DBF";
}

// A file of 0 means none was passed: the path is opened and closed here. A passed handle stays
// open for its owner, read on by up to 106 bytes. Only the header is checked, so a file with a
// damaged record can still pass.
bool checkJobHeader(HFILE file, const char* path) {
  const bool own = file == 0;
  if (own) file = _lopen(path, OF_READ);
  if (file == HFILE_ERROR) return false;
  uint8_t header[106] = {};
  const UINT got = _lread(file, header, sizeof header);
  if (own) _lclose(file);
  return got == sizeof header && headerAccepted(header);
}

// Reports its failures to the user itself, so callers just return. The current job is replaced
// only once the whole file has been parsed; until then a failure leaves it untouched.
bool readJobFile(const char* name, bool template_file) {
  ModuleState& m = state();
  const std::string path = template_file ? templatePath(name) : std::string(name ? name : "");
  const HFILE file = _lopen(path.c_str(), OF_READ);
  if (file == HFILE_ERROR) {
    _FILEOPENERROR(m.caption);
    return false;
  }
  const std::vector<uint8_t> bytes = readWhole(file);
  _lclose(file);
  FileFault fault = FileFault::kNone;
  const std::optional<LabelJobRecord> job = parseJobFile(bytes, &fault);
  if (!job) {
    if (fault == FileFault::kShort) _FILEREADERROR(m.caption);
    else message(m.window, IDS_NOT_A_JOB, MB_OK, text(IDS_OPEN_TITLE).c_str());
    return false;
  }
  // Must come before the assignment, which overwrites the handle of the old field list with the
  // empty one of the parsed record; the block could no longer be freed.
  releaseMergeFields();
  m.job = *job;
  return true;
}

// An empty or null path fails without a message; a failed write is reported here, so callers need
// not do it.
bool writeJobFile(const char* path) {
  ModuleState& m = state();
  if (!path || !*path) return false;
  readJobLines();
  char notice[64] = {};
  _GETCOPYRIGHTNOTICE(notice);
  const std::vector<uint8_t> bytes = fileBytes(m.job, notice);
  WholeFileSave save(path);
  // The commit is reached only when the file opened and every byte was written. A short write, as
  // on a full disk, therefore counts as a failure and is not committed.
  const bool ok = save.open() && _lwrite(save.file(), bytes.data(), UINT(bytes.size())) == bytes.size() && save.commit();
  if (!ok) _FILEWRITEERROR(m.caption);
  return ok;
}

// Sets up the job at start-up from the default template of the profile. It relies on the names,
// directories and printer that initModule stores beforehand.
void chooseFirstJob() {
  ModuleState& m = state();
  char name[81] = {};
  _GETPRIVATEPROFILESTRING(m.title, text(IDS_NEW_TEMPLATE_KEY).c_str(), m.label_name, name, sizeof name);
  if (builtIn(name) || !readJobFile(name, true)) {
    // Reached for a built-in name, or when the template's file could not be read. The second case
    // falls back to the label sheet, so start-up goes on with a valid job.
    loadTemplate(builtIn(name) ? name : m.label_name);
  } else {
    lstrcpyn(m.job.template_name, name, sizeof m.job.template_name);
  }
  nextJobName();
}

bool commandNew() {
  ModuleState& m = state();
  // Previewing in the dialog and loadTemplate below both write to m.job; this copy is what Cancel
  // or a failed load puts back.
  const LabelJobRecord before = m.job;
  // Taken before the dialog, because a preview may already have changed the mode by the time it
  // closes.
  const int old_mode = m.job.mode;
  int result;
  {
    // The inner block limits the help context to the dialog; the previous one is back before the
    // template loads.
    HelpContext help(HELP_NEW);
    result = DialogBox(m.module_instance, "NEWJOB", m.window, NEWJOBDLGPROC);
  }
  bool chosen = result == 1;
  if (chosen) {
    // Loaded again by name even after a preview, since the user may have chosen with the preview
    // switched off.
    chosen = loadTemplate(g_new.chosen);
    if (chosen && !builtIn(g_new.chosen)) lstrcpyn(m.job.template_name, g_new.chosen, sizeof m.job.template_name);
  }
  if (!chosen) {
    m.job = before;
    return false;
  }
  m.view = kEditing;
  modeStep(old_mode);
  nextJobName();
  return true;
}

bool commandOpen() {
  ModuleState& m = state();
  HelpContext help(HELP_OPEN);
  const std::string filter = filterResource(IDR_JOB_FILTER);
  char path[81] = {};
  WORD index = 1;
  if (!_FILEOPENDLG(m.window, filter.c_str(), path, 80, &index, nullptr, nullptr, text(IDS_OPEN_TITLE).c_str()))
    return false;
  // Read before readJobFile replaces the job, as modeStep needs the mode that is being left.
  const int old_mode = m.job.mode;
  if (!readJobFile(path, false)) return false;
  lstrcpyn(m.job_name, path, sizeof m.job_name);
  modeStep(old_mode);
  return true;
}

bool commandSave() {
  ModuleState& m = state();
  // A job without a file of its own goes through Save As by way of the window, whose answer of 1
  // means it was saved. Without a window there is nobody to ask, and the save fails.
  if (!m.saved) return m.window && SendMessage(m.window, WM_COMMAND, CMD_SAVE_AS, 0) == 1;
  if (!writeJobFile(m.job_name)) return false;
  takeCopy();
  return true;
}

bool commandSaveAs() {
  ModuleState& m = state();
  HelpContext help(HELP_SAVE_AS);
  const std::string filter = filterResource(IDR_JOB_FILTER);
  char path[81] = {};
  lstrcpyn(path, m.job_name, sizeof path);
  WORD index = 1;
  if (!_FILESAVEASDLG(m.window, filter.c_str(), path, 80, &index, text(IDS_SAVE_AS_TITLE).c_str(), nullptr, 2))
    return false;
  // The template name is part of the record, so it has to change before the file is written; the
  // copy undoes that if the write fails.
  char old_template[sizeof m.job.template_name];
  std::memcpy(old_template, m.job.template_name, sizeof old_template);
  if (index != 1) lstrcpyn(m.job.template_name, path, sizeof m.job.template_name);
  if (!writeJobFile(path)) {
    std::memcpy(m.job.template_name, old_template, sizeof old_template);
    return false;
  }
  // Filter 1 is a job file: the job takes on its path, and later saves go straight there. The
  // other filters write a template.
  if (index == 1) {
    lstrcpyn(m.job_name, path, sizeof m.job_name);
    m.saved = true;
  }
  // A template keeps the job's generated name: the next Save asks for a name again.
  return true;
}

void commandDelete() {
  ModuleState& m = state();
  HelpContext help(HELP_DELETE);
  const std::string filter = filterResource(IDR_JOB_FILTER);
  _FILEDELETEDLG(m.window, text(IDS_DELETE_TITLE).c_str(), filter.c_str(), DELETEFILEPROC);
}

// A known extension wins over the filter: LIST.CSV is text even with filter 2 selected. The filter
// decides only for other extensions or none.
int sourceTypeOf(const char* path, WORD filter_index) {
  const char* dot = std::strrchr(path, '.');
  const char* slash = std::strrchr(path, '\\');
  // A dot before the last backslash belongs to a directory, so C:\DATA.OLD\LIST has no extension.
  if (dot && (!slash || dot > slash)) {
    if (lstrcmpi(dot, ".KDF") == 0) return kSourceDatabase;
    if (lstrcmpi(dot, ".ADF") == 0) return kSourceBook;
    if (lstrcmpi(dot, ".DBF") == 0) return kSourceDbase;
    if (lstrcmpi(dot, ".CSV") == 0) return kSourceText;
  }
  switch (filter_index) {
    case 1: return kSourceDatabase;
    case 2: return kSourceBook;
    case 3: return kSourceDbase;
    default: return kSourceText;
  }
}

bool commandSetDatabase() {
  ModuleState& m = state();
  if (m.job.hasSource() && message(m.window, IDS_CHANGE_DATABASE, MB_YESNO) != IDYES) return false;
  HelpContext help(HELP_SET_DATABASE);
  const std::string filter = filterResource(IDR_SOURCE_FILTER);
  char path[81] = {};
  // A job without a source starts in the data folder, where the address book and the
  // databases live.
  std::string start = m.job.source[0] ? m.job.source : m.data_directory;
  // The closing backslash marks the path as a folder, so its last part is not taken for a file
  // name.
  if (!m.job.source[0] && !start.empty() && start.back() != '\\') start += '\\';
  lstrcpyn(path, start.c_str(), sizeof path);
  WORD index = 1;
  if (!_FILEOPENDLG(m.window, filter.c_str(), path, 80, &index, nullptr, nullptr, text(IDS_SET_DATABASE_TITLE).c_str()))
    return false;
  // The field list belongs to the source being replaced. From here on the command cannot be
  // cancelled; up to the dialog's answer the job is unchanged.
  releaseMergeFields();
  // The whole array is written to job files, so the tail of a longer old path must not stay behind
  // the new one.
  std::memset(m.job.source, 0, sizeof m.job.source);
  lstrcpyn(m.job.source, path, sizeof m.job.source);
  m.job.source_type = static_cast<int16_t>(sourceTypeOf(path, index));
  // The merge type of a database is -2 where the source type is 2; the others are equal.
  // parseJobFile refuses a record in which the two disagree.
  m.job.merge.type = m.job.source_type == kSourceDatabase ? -2 : m.job.source_type;
  initCriteria(m.job.criteria);
  return true;
}

// Reads the source's field names, lets the user pick one and puts it in braces into the line last
// edited. No choice, no such line, or too little room leaves the text as it was.
void commandInsertField() {
  ModuleState& m = state();
  LabelJobRecord& j = m.job;
  const std::string file = dataFileOf(j.source, j.source_type);
  _READDATAFIELDS(&j.merge, file.c_str());
  // Static, so the picker's selection and options carry over from one call to the next.
  static DWORD selected = 0;
  static WORD only = 0, option = 0;
  SETMERGEINFO(&j.merge, &selected, &only, &option, m.data_directory);
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, KV_MERGE_NAME_BYTES);
  char name[KV_MERGE_VALUE_BYTES] = {};
  if (!block) {
    _GLOBALALLOCATEERROR(m.caption, 0);
  } else {
    // The dialog borrows this block as the file name; the pointer is cleared below before the
    // block is unlocked and freed, so that the job never keeps a dangling one.
    j.merge.name = static_cast<LPSTR>(GlobalLock(block));
    lstrcpyn(j.merge.name, file.c_str(), KV_MERGE_NAME_BYTES);
    int result;
    {
      HelpContext help(HELP_MERGE_FIELD);
      result = DialogBox(m.module_instance, MAKEINTRESOURCE(IDD_MERGE_FIELD), m.window, MAILMERGEDLGPROC);
    }
    j.merge.name = nullptr;
    GlobalUnlock(block);
    GlobalFree(block);
    if (result == 1) {
      _GETMAILMERGESTRING(j.merge.fields, 0, option & ~KV_MERGE_SELECTED, 0, name);
      // A dBASE field name has at most 10 characters.
      name[10] = 0;
    }
  }
  // Has to follow _GETMAILMERGESTRING, which takes the name from the field list freed here.
  releaseMergeFields();
  if (!name[0]) return;
  // The picker gave the focus back to the window; the line that had it is the last edit.
  const HWND focus = m.last_edit ? m.last_edit : GetFocus();
  int line = -1;
  for (int k = 0; k < kLines; ++k)
    if (focus && lineField(k) == focus) line = k;
  if (line < 0) return;
  char current[kLineChars + 1] = {};
  GetWindowText(focus, current, sizeof current);
  const size_t length = std::strlen(current), added = std::strlen(name);
  // The 3 stands for the two braces and the space. With a 10-character name, a line of 47
  // characters just fits in 60; one of 48 is left alone.
  if (length + added + 3 > kLineChars) return;
  // The high word is the end of the selection, so selected text is kept and the field goes in
  // behind it. In "Dear " with the caret at 5, NAME gives "Dear {NAME} " and the caret moves to 5
  // + 7 = 12.
  const size_t at = std::min<size_t>(HIWORD(SendMessage(focus, EM_GETSEL, 0, 0)), length);
  const std::string inserted = std::string("{") + name + "} ";
  const std::string line_text = std::string(current, at) + inserted + (current + at);
  SetWindowText(focus, line_text.c_str());
  const WORD caret = static_cast<WORD>(at + inserted.size());
  SendMessage(focus, EM_SETSEL, 0, MAKELONG(caret, caret));
}

// May be called with no list loaded. The type stays, as it belongs to the source; name is only
// cleared, because its block is freed by commandInsertField.
void releaseMergeFields() {
  forgetFieldList();
  MergeInfo& info = state().job.merge;
  if (info.fields) GlobalFree(info.fields);
  info.fields = 0;
  info.count = 0;
  info.name = nullptr;
}

}  // namespace labels

using namespace labels;

// Answers 4 for a file whose header is a label job's, and 0 after a message for another file, so
// the Delete command does not take foreign files. Calls without KV_DELETE_ASK get 0 at once.
int DELETEFILEPROC(HWND dialog, LPCSTR path, WORD flags) {
  if (!(flags & KV_DELETE_ASK)) return 0;
  if (checkJobHeader(0, path)) return 4;
  MessageBox(dialog, text(IDS_CANNOT_DELETE).c_str(), text(IDS_DELETE_TITLE).c_str(), MB_OK);
  return 0;
}

BOOL NEWJOBDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  ModuleState& m = state();
  switch (msg) {
    case WM_INITDIALOG:
      CENTERDLG(dialog);
      // Comes before rememberDirectory, which stores its result in the same structure.
      g_new = NewJobDialog{};
      rememberDirectory();
      fillTemplates(dialog);
      return TRUE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!item || item->CtlID != IDC_PREVIEW_BOX) return FALSE;
      drawTemplateBox(item->hDC, item->rcItem, g_new.loaded && IsDlgButtonChecked(dialog, IDC_PREVIEW_TEMPLATE));
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case IDC_TEMPLATE_LIST:
          // With the preview off, moving through the list loads nothing, and the job stays as it
          // was.
          if (HIWORD(lParam) == LBN_SELCHANGE && IsDlgButtonChecked(dialog, IDC_PREVIEW_TEMPLATE)) previewSelection(dialog);
          else if (HIWORD(lParam) == LBN_DBLCLK) SendMessage(dialog, WM_COMMAND, IDOK, 0);
          return TRUE;
        case IDC_PREVIEW_TEMPLATE:
          if (HIWORD(lParam) == BN_CLICKED) previewSelection(dialog);
          return TRUE;
        case IDC_SAVE_DEFAULT: {
          char name[81];
          selectedTemplate(dialog, name, sizeof name);
          // The same key that fillTemplates and chooseFirstJob read, so the choice counts for the
          // next dialog and the next start.
          if (name[0]) _WRITEPRIVATEPROFILESTRING(m.title, text(IDS_NEW_TEMPLATE_KEY).c_str(), name);
          return TRUE;
        }
        case IDC_NEW_HELP: SendMessage(m.frame_window, FM_HELP, 1, HELP_NEW); return TRUE;
        case IDOK:
          selectedTemplate(dialog, g_new.chosen, sizeof g_new.chosen);
          // OK with nothing selected ends like Cancel, and commandNew puts the old job back.
          endNewDialog(dialog, g_new.chosen[0] ? 1 : 0);
          return TRUE;
        case IDCANCEL: endNewDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}
