// File Open and Save As: the common dialogs on the suite's templates, with the "New
// Window" choice, the type's extension given to a bare name, the program directory's
// file type and the proof that a chosen place can be written.
#include "core/library_state.h"
#include "core/library_text.h"
#include "dialogs/document_dialog_common.h"
#include "dialogs/document_dialog_ids.h"

#include <kvutil.h>
#include <module_protocol.h>
#include <w16/commdlg.h>
#include <w16/windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace kvutil {

// The cast to unsigned char keeps characters above 0x7F from reaching _UTTOLOWER as negative
// numbers.
std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(_UTTOLOWER(static_cast<unsigned char>(c)));
  return text;
}

std::string uppered(std::string text) {
  for (char& c : text) c = static_cast<char>(_UTTOUPPER(static_cast<unsigned char>(c)));
  return text;
}

// DosGetDrive counts from 0 for A, DosGetCurDir from 1: for C, drive is 2 and 3 is passed on. The
// directory comes without a leading backslash, so at the root the result is "c:\".
std::string current_directory() {
  char directory[64] = {};
  const UINT drive = DosGetDrive();
  DosGetCurDir(drive + 1, directory);
  std::string path = std::string(1, static_cast<char>('A' + drive)) + ":\\" + directory;
  return lowered(path);
}

// The directory is cut to the form current_directory gives, or the two would not compare equal.
// "C:\DATA\A.KDF" has its last backslash at 7 and yields "c:\data"; "C:\A.KDF" has it at 2 and
// keeps three characters, "c:\". A file elsewhere keeps its whole path.
std::string shown_name(LPCSTR file) {
  if (!file) return {};
  std::string name = file;
  const size_t slash = name.find_last_of("\\/");
  if (slash == std::string::npos) return name;
  std::string directory = lowered(name.substr(0, slash == 2 ? 3 : slash));
  return directory == current_directory() ? name.substr(slash + 1) : name;
}

// The filter is a run of name and pattern strings ended by an empty one. With "Text", "*.TXT",
// "Data", "*.KDF;*.KDX" and index 2, the first pair is skipped, the pattern is cut at ";" and its
// "*" dropped, leaving ".KDF". "*.*" gives ".*", which callers must test for wildcards. Index 0 or
// one past the end gives an empty string.
std::string filter_extension(LPCSTR filter, DWORD index) {
  if (!filter || index == 0) return {};
  for (DWORD i = 1; *filter; ++i) {
    filter += std::strlen(filter) + 1;  // the name
    if (!*filter) return {};
    if (i == index) {
      std::string pattern = filter;
      pattern = pattern.substr(0, pattern.find(';'));
      return pattern.empty() ? std::string() : pattern.substr(1);
    }
    filter += std::strlen(filter) + 1;
  }
  return {};
}

std::string dialog_text(HWND dialog, int control) {
  char text[260] = {};
  GetDlgItemText(dialog, control, text, sizeof text);
  return text;
}

std::string library_string(UINT id) {
  char text[256] = {};
  load_library_string(id, text, sizeof text);
  return text;
}

void send_frame_help() {
  if (g_library.frame_window) SendMessage(g_library.frame_window, FM_HELP, 1, -1);
}

// Dots in directories do not count: "C:\V1.0\NOTES" has no extension. A closing dot does count, as
// in "NOTES.".
bool has_extension(const std::string& path) {
  const size_t slash = path.find_last_of("\\/:");
  return path.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
}

bool is_directory(const std::string& path) {
  // A folder typed with its closing backslash ("C:\DATA\") is still that folder; a drive's
  // root is always one.
  std::string folder = path;
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  // Stripping turns "\" into an empty string, which is still a root; only a path that was empty
  // from the start is refused.
  if (folder.empty() || (folder.size() == 2 && folder[1] == ':')) return !path.empty();
  DOSFINDDATA found{};
  // A search with DOS_ATTR_DIRECTORY finds ordinary files as well, so the attribute of what was
  // found decides.
  return DosFindFirst(folder.c_str(), DOS_ATTR_DIRECTORY, &found) == 0 && (found.attrib & DOS_ATTR_DIRECTORY);
}

// A name with a drive, such as "C:X", stands by itself and is returned unchanged.
std::string in_directory(const std::string& directory, const std::string& name) {
  if (name.size() >= 2 && name[1] == ':') return name;
  if (!directory.empty() && directory.back() == '\\') return directory + name;
  return directory + "\\" + name;
}

// Longer text is cut without notice, so callers to whom the full name matters must compare lengths
// first, as _FILESAVEASDLG does.
void copy_out(LPSTR buffer, int size, const std::string& text) {
  if (!buffer || size <= 0) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

}  // namespace kvutil

namespace {

using namespace kvutil;

constexpr WORD kNewWindowAlone = 0x8000;  // "New Window" may be chosen without a file
// Posted by the Save As hook to itself, so that type_chosen runs after the common dialog has
// finished its own work on the new type.
constexpr UINT kTypeChosen = WM_USER + 0x60;

// Lives on the stack of _FILEOPENDLG while the dialog runs; the hook finds it as the last entry of
// g_open_states.
struct OpenState {
  OPENFILENAME* ofn = nullptr;
  LPCSTR caption = nullptr;
  bool alone = false;    // "New Window" without a file
  bool checked = false;  // the box's state
  bool quiet = false;    // the hook itself is changing the controls
  // Set when OK ended the dialog for a new window without a file, so that the caller's file name
  // is left as it was.
  bool ended_new = false;
};

// One object serves all rounds of the loop in _FILESAVEASDLG, so the chosen selection survives
// when the dialog is shown again.
struct SaveState {
  OPENFILENAME* ofn = nullptr;
  // The 1-based filter index whose files belong in the program directory; 0 when there is none.
  int program_type = 0;
  std::string program_directory;
  std::string remembered;  // the directory left for the program directory
  bool in_program = false;
  // Marks the OK that go_to_directory sends, so the hook does not take the directory for a name
  // the user typed.
  bool navigating = false;
  bool ended_with_dot = false;
  WORD selection = 0;
  std::string typed;  // the name when a type was chosen
};

std::vector<OpenState*> g_open_states;  // innermost last
std::vector<SaveState*> g_save_states;

bool filter_pattern_has_wildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

void uncheck_new_window(HWND dialog, OpenState& state) {
  if (state.quiet || !state.checked) return;
  state.checked = false;
  CheckDlgButton(dialog, IDC_NEW_WINDOW, 0);
}

// Moves the common dialog to a directory as a user would: the directory typed, then OK.
void go_to_directory(HWND dialog, SaveState& state, const std::string& directory) {
  // SendMessage returns after the OK has been handled, so the flag covers exactly that one
  // command.
  state.navigating = true;
  SetDlgItemText(dialog, IDC_FILE_NAME, directory.c_str());
  SendMessage(dialog, WM_COMMAND, IDOK, 0);
  state.navigating = false;
}

void enable_directory_controls(HWND dialog, bool enable) {
  EnableWindow(GetDlgItem(dialog, IDC_FILE_DIRECTORIES), enable);
  EnableWindow(GetDlgItem(dialog, IDC_FILE_DRIVES), enable);
  InvalidateRect(GetDlgItem(dialog, IDC_FILE_DIRECTORIES), nullptr, TRUE);
}

// Moves into the program directory when its type is chosen and back when another is, then gives
// the typed name the new type's extension. The list counts from 0 and the filter from 1, hence the
// + 1. in_program keeps a repeated choice of the same type from overwriting the remembered
// directory.
void type_chosen(HWND dialog, SaveState& state) {
  const auto index = static_cast<DWORD>(SendDlgItemMessage(dialog, IDC_FILE_TYPES, CB_GETCURSEL, 0, 0) + 1);
  if (static_cast<int>(index) == state.program_type && !state.in_program) {
    state.remembered = dialog_text(dialog, IDC_FILE_DIRECTORY);
    go_to_directory(dialog, state, state.program_directory);
    enable_directory_controls(dialog, false);
    state.in_program = true;
  } else if (static_cast<int>(index) != state.program_type && state.in_program) {
    go_to_directory(dialog, state, state.remembered);
    enable_directory_controls(dialog, true);
    state.in_program = false;
  }
  // The name box may hold a directory by now, put there by go_to_directory, so the name saved
  // before the move is used.
  std::string name = state.typed;
  const std::string extension = filter_extension(state.ofn->lpstrFilter, index);
  if (!name.empty() && !filter_pattern_has_wildcard(name) && !filter_pattern_has_wildcard(extension)) {
    const size_t slash = name.find_last_of("\\/:");
    const size_t dot = name.rfind('.');
    // Only a dot behind the last separator starts an extension: "NOTES.TXT" becomes "NOTES.KDF"
    // for ".KDF", while "C:\V1.0\NOTES" is not cut at "V1".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
    SetDlgItemText(dialog, IDC_FILE_NAME, (name + extension).c_str());
  }
}

// The directory part of a file name, where the dialog starts; empty for a bare name.
std::string directory_of(const std::string& file) {
  const size_t slash = file.find_last_of("\\/:");
  if (slash == std::string::npos) return {};
  return file.substr(0, slash + 1);
}

// The record keeps the pointers it is given, so filter, file and title must stay valid until the
// dialog has ended. Flags and hook are left for the caller to set. A missing or zero filter index
// starts at the first type.
OPENFILENAME base_record(HWND owner, LPCSTR filter, char* file, int size, WORD* filter_index, LPCSTR title,
                         int template_id) {
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = library_instance();
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = filter_index && *filter_index ? *filter_index : 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = static_cast<DWORD>(size);
  ofn.lpstrTitle = title;
  ofn.lpTemplateName = MAKEINTRESOURCE(template_id);
  return ofn;
}

// The common dialog's error by its name, padded as the box has always shown it.
void show_dialog_error(HWND owner, DWORD code) {
  // The position in the table is the error's number, so the order must not change. Codes beyond
  // it, such as CDERR_DIALOGFAILURE, get the general text.
  static constexpr const char* kNames[] = {
      "CDERR_GENERALCODES",   "CDERR_STRUCTSIZE",      "CDERR_INITIALIZATION", "CDERR_NOTEMPLATE",
      "CDERR_NOHINSTANCE",    "CDERR_LOADSTRFAILURE",  "CDERR_FINDRESFAILURE", "CDERR_LOADRESFAILURE",
      "CDERR_LOCKRESFAILURE", "CDERR_MEMALLOCFAILURE", "CDERR_MEMLOCKFAILURE", "CDERR_NOHOOK"};
  std::string text = code < std::size(kNames) ? kNames[code] : "Dialog Box Error";
  if (code < std::size(kNames)) text.resize(20, ' ');
  MessageBox(owner, text.c_str(), "Comm Dlg Error", MB_OK | MB_ICONEXCLAMATION);
}

std::string formatted(UINT id, const std::string& path) {
  // library_string gives at most 255 characters, so 300 more than the path leaves room for the
  // message with the path inserted once, and the NUL.
  std::vector<char> text(path.size() + 300);
  wsprintf(text.data(), library_string(id).c_str(), path.c_str());
  return text.data();
}

// Whether the place can take the file: a new one is created and deleted again, an existing
// one opened for writing. Shows why not.
enum class Place { usable, refused, declined };

Place check_place(HWND owner, const std::string& path, bool extension_added, LPCSTR caption) {
  OFSTRUCT of{};
  // Existence is asked first because OF_CREATE would empty a file that is already there.
  if (OpenFile(path.c_str(), &of, OF_EXIST) == HFILE_ERROR) {
    const HFILE file = OpenFile(path.c_str(), &of, OF_CREATE);
    if (file == HFILE_ERROR) {
      MessageBox(owner, formatted(IDS_CANNOT_CREATE, path).c_str(), caption, MB_OK | MB_ICONEXCLAMATION);
      return Place::refused;
    }
    _lclose(file);
    OpenFile(path.c_str(), &of, OF_DELETE);
    return Place::usable;
  }
  // OF_WRITE opens the file without cutting it, so its contents survive the trial.
  const HFILE file = OpenFile(path.c_str(), &of, OF_WRITE);
  if (file == HFILE_ERROR) {
    MessageBox(owner, formatted(IDS_CANNOT_OVERWRITE, path).c_str(), caption, MB_OK | MB_ICONEXCLAMATION);
    return Place::refused;
  }
  // With an added extension the question is still open: the dialog's prompt looked for "NOTES",
  // not for "NOTES.KDF".
  _lclose(file);
  // A name typed in full was confirmed by the dialog's own overwrite prompt already.
  if (extension_added &&
      MessageBox(owner, formatted(IDS_REPLACE_FILE, uppered(path)).c_str(), caption, MB_YESNO | MB_ICONEXCLAMATION) !=
          IDYES)
    return Place::declined;
  return Place::usable;
}

}  // namespace

// The common dialog calls this before its own handling: 0 lets it go on with the message, 1 stops
// it. With state.alone, the box and a file name exclude each other, so checking one clears the
// other.
UINT FILEOPENDPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (g_open_states.empty()) return 0;
  OpenState& state = *g_open_states.back();
  if (msg == WM_INITDIALOG) {
    CENTERDLG(dialog);
    if (state.caption) {
      SetDlgItemText(dialog, IDC_NEW_WINDOW, state.caption);
      CheckDlgButton(dialog, IDC_NEW_WINDOW, state.checked ? 1 : 0);
    } else {
      ShowWindow(GetDlgItem(dialog, IDC_NEW_WINDOW), SW_HIDE);
    }
    return 1;
  }
  if (msg != WM_COMMAND) return 0;
  const WORD code = HIWORD(lParam);
  switch (wParam) {
    case IDC_FILE_HELP: send_frame_help(); return 1;
    case IDC_NEW_WINDOW:
      state.checked = IsDlgButtonChecked(dialog, IDC_NEW_WINDOW) != 0;
      if (state.alone && state.checked) {
        // Emptying the name box sends EN_CHANGE back into this hook; the flag keeps that from
        // unchecking the box the user has just checked.
        state.quiet = true;
        SetDlgItemText(dialog, IDC_FILE_NAME, "");
        SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        state.quiet = false;
      }
      return 1;
    case IDC_FILE_LIST:
    case IDC_FILE_DIRECTORIES:
      if (state.alone && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) uncheck_new_window(dialog, state);
      return 0;
    case IDC_FILE_TYPES:
    case IDC_FILE_DRIVES:
      if (state.alone && code == CBN_SELCHANGE) uncheck_new_window(dialog, state);
      return 0;
    case IDC_FILE_NAME:
      // The focus test tells typing from text the dialog itself puts into the box.
      if (state.alone && code == EN_CHANGE && GetFocus() == GetDlgItem(dialog, IDC_FILE_NAME))
        uncheck_new_window(dialog, state);
      return 0;
    case IDOK: {
      if (state.alone && state.checked) {
        state.ended_new = true;
        // Ends the dialog directly, since its own OK would look for an existing file and the name
        // box is empty.
        EndDialog(dialog, IDOK);
        return 1;
      }
      std::string name = dialog_text(dialog, IDC_FILE_NAME);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      // Names with an extension and patterns go to the dialog as typed.
      if (name.empty() || has_extension(name) || filter_pattern_has_wildcard(name)) return 0;
      // A folder's name opens the folder, as it always does in this dialog.
      if (is_directory(in_directory(dialog_text(dialog, IDC_FILE_DIRECTORY), name))) return 0;
      const auto index = static_cast<DWORD>(SendDlgItemMessage(dialog, IDC_FILE_TYPES, CB_GETCURSEL, 0, 0) + 1);
      const std::string extension = filter_extension(state.ofn->lpstrFilter, index);
      // The completed name is put in the box before 0 is returned, so the dialog's own OK reads
      // "NOTES.KDF" and checks that file.
      if (!filter_pattern_has_wildcard(extension)) SetDlgItemText(dialog, IDC_FILE_NAME, (name + extension).c_str());
      return 0;
    }
    default: return 0;
  }
}

BOOL _FILEOPENDLG(HWND owner, LPCSTR filter, LPSTR file, int size, WORD* filter_index, LPCSTR new_window_caption,
                  WORD* new_window, LPCSTR title) {
  if (!file || size <= 0) return FALSE;
  // The buffer has at least 261 bytes, but the dialog is told the caller's size, so its answer
  // fits when copied back.
  std::vector<char> buffer(static_cast<size_t>(std::max(size, 260)) + 1);
  // A folder alone (ending in a backslash) only says where to start: the name box then
  // shows the type's pattern.
  const std::string given = file;
  const bool folder_only = !given.empty() && (given.back() == '\\' || given.back() == ':');
  copy_out(buffer.data(), size, folder_only ? std::string() : shown_name(file));
  OPENFILENAME ofn = base_record(owner, filter, buffer.data(), size, filter_index, title, IDD_OPEN);
  // A name with a directory starts the dialog there.
  const std::string start = directory_of(file);
  // ofn holds a pointer into start, so start must outlive the call to GetOpenFileName.
  if (!start.empty()) ofn.lpstrInitialDir = start.c_str();
  ofn.Flags = OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLEHOOK |
              OFN_ENABLETEMPLATE;
  ofn.lpfnHook = FILEOPENDPROC;
  OpenState state;
  state.ofn = &ofn;
  state.caption = new_window_caption;
  if (new_window_caption && new_window) {
    // The top bit allows a new window without a file and the lower 15 give the box's first state:
    // 0x8001 means allowed and checked. On return the word is plain 1 or 0.
    state.alone = (*new_window & kNewWindowAlone) != 0;
    state.checked = (*new_window & 0x7FFF) != 0;
  }
  g_open_states.push_back(&state);
  const BOOL ok = GetOpenFileName(&ofn);
  g_open_states.pop_back();
  // On Cancel or failure, file, filter_index and new_window keep the caller's values.
  if (!ok) return FALSE;
  if (filter_index) *filter_index = static_cast<WORD>(ofn.nFilterIndex);
  if (new_window && new_window_caption) *new_window = state.checked ? 1 : 0;
  if (!state.ended_new) copy_out(file, size, buffer.data());
  return TRUE;
}

// As in the Open hook, 0 passes a message on to the common dialog. Radio buttons and the closing
// dot are recorded in the state, which _FILESAVEASDLG reads after the dialog has ended.
UINT FILESAVEASDPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (g_save_states.empty()) return 0;
  SaveState& state = *g_save_states.back();
  switch (msg) {
    case WM_INITDIALOG:
      CENTERDLG(dialog);
      CheckRadioButton(dialog, IDC_SAVE_DOCUMENT, IDC_SAVE_SELECTION,
                       state.selection ? IDC_SAVE_SELECTION : IDC_SAVE_DOCUMENT);
      // Starting on the program type needs the same move as choosing it. The message is posted, so
      // the move waits until the dialog has been set up.
      if (state.program_type && static_cast<int>(state.ofn->nFilterIndex) == state.program_type) {
        state.typed = dialog_text(dialog, IDC_FILE_NAME);
        PostMessage(dialog, kTypeChosen, 0, 0);
      }
      return 1;
    case kTypeChosen: type_chosen(dialog, state); return 1;
    case WM_CTLCOLOR:
      // The directory list of the program directory is drawn greyed, as it cannot change.
      if (state.in_program && static_cast<HWND>(LOWORD(lParam)) == GetDlgItem(dialog, IDC_FILE_DIRECTORIES)) {
        // The low word of lParam is the control's window and wParam its device context; the
        // returned brush paints the background.
        SetTextColor(static_cast<HDC>(wParam), GetSysColor(COLOR_GRAYTEXT));
        SetBkColor(static_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
        return GetStockObject(WHITE_BRUSH);
      }
      return 0;
    case WM_COMMAND: break;
    default: return 0;
  }
  switch (wParam) {
    case IDC_FILE_HELP: send_frame_help(); return 1;
    case IDC_SAVE_DOCUMENT: state.selection = 0; return 0;
    case IDC_SAVE_SELECTION: state.selection = 1; return 0;
    case IDC_FILE_TYPES:
      if (HIWORD(lParam) == CBN_SELCHANGE) {
        // The name is saved now, because the dialog may change the box before the posted message
        // arrives.
        state.typed = dialog_text(dialog, IDC_FILE_NAME);
        PostMessage(dialog, kTypeChosen, 0, 0);
      }
      return 0;
    case IDOK:
      if (!state.navigating) {
        const std::string name = dialog_text(dialog, IDC_FILE_NAME);
        // Noted from the box as typed, in case the dialog hands the name back without its closing
        // dot.
        state.ended_with_dot = !name.empty() && name.back() == '.';
      }
      return 0;
    default: return 0;
  }
}

// Shows the dialog until a place passes check_place or the user cancels. A refused or declined
// place starts another round with the chosen name and type. The caller's variables are written on
// success alone.
BOOL _FILESAVEASDLG(HWND owner, LPCSTR filter, LPSTR file, int size, WORD* filter_index, LPCSTR title,
                    WORD* selection, int program_type) {
  if (!file || size <= 0) return FALSE;
  SaveState state;
  state.program_type = program_type;
  state.selection = selection ? *selection : 0;
  state.program_directory = lowered(g_library.program_directory);
  // A root such as "c:\" is 3 characters long and keeps its backslash, without which it would name
  // the drive's current directory.
  if (state.program_directory.size() > 3 && state.program_directory.back() == '\\')
    state.program_directory.pop_back();
  const LPCSTR caption = title ? title : "Save As";
  std::string name = file;
  WORD index = filter_index && *filter_index ? *filter_index : 1;
  for (;;) {
    std::vector<char> buffer(static_cast<size_t>(std::max(size, 260)) + 1);
    copy_out(buffer.data(), size, shown_name(name.c_str()));
    OPENFILENAME ofn = base_record(owner, filter, buffer.data(), size, &index, title,
                                   selection ? IDD_SAVE_AS_SELECTION : IDD_SAVE_AS);
    const std::string start = directory_of(name);
    if (!start.empty()) ofn.lpstrInitialDir = start.c_str();
    ofn.Flags = OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_ENABLEHOOK |
                OFN_ENABLETEMPLATE;
    ofn.lpfnHook = FILESAVEASDPROC;
    state.ofn = &ofn;
    // Each round opens a new dialog with its directory controls enabled, so these flags must start
    // afresh.
    state.in_program = false;
    state.ended_with_dot = false;
    g_save_states.push_back(&state);
    const BOOL ok = GetSaveFileName(&ofn);
    g_save_states.pop_back();
    if (!ok) {
      // CommDlgExtendedError gives 0 when the user cancelled, and then no message is shown.
      if (const DWORD error = CommDlgExtendedError()) show_dialog_error(owner, error);
      return FALSE;
    }
    index = static_cast<WORD>(ofn.nFilterIndex);
    name = buffer.data();
    bool added = false;
    // A closing dot asks for a name without extension: "NOTES." is saved as "NOTES", while plain
    // "NOTES" gets the type's extension.
    if (state.ended_with_dot || (!name.empty() && name.back() == '.')) {
      while (!name.empty() && name.back() == '.') name.pop_back();
    } else if (!has_extension(name)) {
      const std::string extension = filter_extension(filter, index);
      if (!filter_pattern_has_wildcard(extension)) {
        name += uppered(extension);
        added = !extension.empty();
      }
    }
    // size counts the NUL, so 12 characters fit into 13 bytes and 13 do not. Checked after the
    // extension is added, since that can make the name too long.
    if (static_cast<int>(name.size()) >= size) {
      show_dialog_error(owner, CDERR_DIALOGFAILURE);
      return FALSE;
    }
    if (check_place(owner, name, added, caption) != Place::usable) continue;
    copy_out(file, size, added ? uppered(name) : name);
    if (filter_index) *filter_index = index;
    if (selection) *selection = state.selection;
    return TRUE;
  }
}
