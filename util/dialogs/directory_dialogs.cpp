// KVUTIL's own dialogs on directory lists: Select Directory, and the older Open and
// Save As, with the directory list's shared reaction to a choice.
#include "core/library_text.h"
#include "core/message_box.h"
#include "dialogs/document_dialog_common.h"
#include "dialogs/document_dialog_ids.h"

#include <kvutil.h>
#include <w16/windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace kvutil;

// Callers' buffers must be this large too: _DIRECTORYCHANGE and SELECTDIRDLGPROC copy up to 127
// characters and a NUL into memory whose size they are not told.
constexpr size_t kPathSize = 128;  // the directory dialogs' path buffer
constexpr int kOldNameMax = 80;    // characters the older Open dialog's name takes
// DDL_EXCLUSIVE leaves ordinary files out, so the list holds directories and drives alone.
constexpr UINT kDirectoryListing = DDL_DIRECTORY | DDL_DRIVES | DDL_EXCLUSIVE;

// The state of one running dialog, held on the stack of the function that runs it. The result and
// of pointers belong to the caller and may be null, so they are tested before each write.
struct DirectoryState {
  std::string pattern;
  std::string default_extension;
  UINT attributes = 0;
  LPSTR result = nullptr;
  OFSTRUCT* of = nullptr;
  char path[kPathSize] = {};
  bool existed = false;  // older Save As: whether the chosen file was there
};

// Holds pointers to locals, so a push must be matched by a pop before the function that owns the
// state returns. A stack lets a dialog opened over another find its own state.
std::vector<DirectoryState*> g_states;  // innermost last

DirectoryState* state() { return g_states.empty() ? nullptr : g_states.back(); }

void set_path(char* path, const std::string& text) { copy_out(path, static_cast<int>(kPathSize), text); }

// The folder part of an OFSTRUCT's path, with its trailing backslash.
std::string folder_of(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  return slash ? std::string(path, static_cast<size_t>(slash - path + 1)) : std::string();
}

// Fills the directory list and, when file_list is not 0, a file list. DlgDirList makes the
// directory in the spec current, so the second call can pass the bare pattern. A failed first call
// returns before the file list is touched.
bool list_directory(HWND dialog, DirectoryState& s, const std::string& spec, int dir_list, int dir_text,
                    int file_list) {
  set_path(s.path, spec);
  if (!DlgDirList(dialog, s.path, dir_list, dir_text, kDirectoryListing)) return false;
  if (file_list) {
    // DlgDirList writes to the string it is given, so the pattern goes in as a copy.
    char files[kPathSize];
    copy_out(files, sizeof files, s.pattern);
    DlgDirList(dialog, files, file_list, 0, s.attributes);
  }
  return true;
}

// OF_EXIST opens and closes the file at once, so there is no handle to close; the full path is
// left in of.
bool exists(const std::string& path, OFSTRUCT* of) { return OpenFile(path.c_str(), of, OF_EXIST) != HFILE_ERROR; }

// The older Open dialog's OK: a folder or a pattern lists, an existing file ends it.
void old_open_ok(HWND dialog, DirectoryState& s) {
  std::string name = dialog_text(dialog, IDC_OLD_NAME);
  if (name.empty()) return;
  // "C:\DATA\" with the pattern "*.TXT" becomes "C:\DATA\*.TXT", which the next test takes as a
  // pattern to list.
  if (name.back() == '\\' || name.back() == ':') name += s.pattern;
  if (name.find_first_of("*?") != std::string::npos) {
    char spec[kPathSize];
    copy_out(spec, sizeof spec, name);
    if (!DlgDirList(dialog, spec, IDC_OLD_FILES, IDC_OLD_DIRECTORY, s.attributes)) {
      MessageBeep(0);
      return;
    }
    // DlgDirList has cut the drive and directory from spec by now: "C:\DATA\*.TXT" has become
    // "*.TXT". That bare pattern stays in force for the folders entered later.
    s.pattern = spec;
    SetDlgItemText(dialog, IDC_OLD_NAME, spec);
    return;
  }
  // A name without wildcards is tried as a folder first: "SUB" is listed as "SUB\*.TXT". If that
  // listing fails, the name is taken as a file.
  char spec[kPathSize];
  copy_out(spec, sizeof spec, name + "\\" + s.pattern);
  if (DlgDirList(dialog, spec, IDC_OLD_FILES, IDC_OLD_DIRECTORY, s.attributes)) {
    SetDlgItemText(dialog, IDC_OLD_NAME, spec);
    return;
  }
  OFSTRUCT of{};
  // The exact name is tried before the default extension, so an existing "REPORT" wins over
  // "REPORT.TXT".
  std::string chosen = name;
  if (!exists(chosen, &of)) {
    chosen = name + s.default_extension;
    if (s.default_extension.empty() || !exists(chosen, &of)) {
      MessageBeep(0);
      return;
    }
  }
  if (s.of) *s.of = of;
  // The file's name without its directory, in the ANSI character set.
  std::string title = of.szPathName;
  const size_t slash = title.find_last_of("\\:");
  if (slash != std::string::npos) title.erase(0, slash + 1);
  char ansi[KV_PATH_PART_SIZE] = {};
  copy_out(ansi, sizeof ansi, title);
  // OpenFile leaves its path in the OEM character set, while the caller's name is wanted in ANSI.
  // OemToAnsi may convert in place.
  OemToAnsi(ansi, ansi);
  // 13 bytes hold an 8.3 name: 8 + 1 + 3 characters and the NUL. The caller's buffer must have
  // that room.
  if (s.result) copy_out(s.result, 13, ansi);
  EndDialog(dialog, 1);
}

}  // namespace

// Reacts to a choice in a directory list: notification 1 (LBN_SELCHANGE) shows the choice, 2
// (LBN_DBLCLK) also enters it. A 0 for edit or file_list means the dialog has no such control. The
// path buffer is filled before the notification is looked at.
void _DIRECTORYCHANGE(HWND dialog, int notification, LPSTR path, LPCSTR pattern, int directory_list, int edit,
                      int directory_text, int file_list) {
  if (!path || !pattern) return;
  char chosen[kPathSize] = {};
  // DlgDirSelect strips the list's brackets and adds a separator: "[data]" gives "data\" and
  // "[-c-]" gives "c:". The pattern can therefore be appended directly, as in "data\*.*".
  DlgDirSelect(dialog, chosen, directory_list);
  std::string spec = std::string(chosen) + pattern;
  copy_out(path, static_cast<int>(kPathSize), spec);
  if (notification == 1) {
    if (edit) SetDlgItemText(dialog, edit, path);
    return;
  }
  if (notification != 2) return;
  // Entering the directory: DlgDirList changes to it and lists its directories and drives.
  char listing[kPathSize];
  copy_out(listing, sizeof listing, chosen);
  // If the directory cannot be listed, the file list and the edit control keep what they showed.
  if (!DlgDirList(dialog, listing, directory_list, directory_text, kDirectoryListing)) return;
  if (file_list) {
    char files[kPathSize];
    copy_out(files, sizeof files, pattern);
    DlgDirList(dialog, files, file_list, 0, 0);
  }
  if (edit) {
    SetDlgItemText(dialog, edit, pattern);
    focus_and_select(dialog, edit);
  }
}

// The current directory carries the user's choice: a double-click changes it through
// _DIRECTORYCHANGE, and OK reads it back. A single click leaves it alone.
BOOL SELECTDIRDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  DirectoryState* s = state();
  if (!s) return FALSE;
  switch (msg) {
    case WM_INITDIALOG: {
      CENTERDLG(dialog);
      std::string folder = s->of ? folder_of(s->of->szPathName) : std::string();
      // Without a path to start from, the folder the caller holds now (its result buffer)
      // is where the user expects to begin.
      if (folder.empty() && s->result && s->result[0]) {
        folder = s->result;
        if (folder.back() != '\\') folder += '\\';
      }
      // When no starting folder is known, or it cannot be listed, "*.*" lists the current
      // directory instead.
      if (folder.empty() || !list_directory(dialog, *s, folder, IDC_SELECT_LIST, IDC_SELECT_PATH, 0))
        list_directory(dialog, *s, "*.*", IDC_SELECT_LIST, IDC_SELECT_PATH, 0);
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case IDC_SELECT_LIST:
          if (HIWORD(lParam) == LBN_SELCHANGE) {
            _DIRECTORYCHANGE(dialog, 1, s->path, s->pattern.c_str(), IDC_SELECT_LIST, 0, IDC_SELECT_PATH, 0);
          } else if (HIWORD(lParam) == LBN_DBLCLK) {
            _DIRECTORYCHANGE(dialog, 2, s->path, s->pattern.c_str(), IDC_SELECT_LIST, 0, IDC_SELECT_PATH, 0);
          }
          return TRUE;
        case IDOK: {
          OFSTRUCT of{};
          // OF_PARSE opens nothing; it completes "*.*" with the current drive and directory,
          // giving for example "C:\DATA\*.*". folder_of then keeps "C:\DATA\".
          if (OpenFile("*.*", &of, OF_PARSE) == HFILE_ERROR) {
            MessageBeep(0);
            return TRUE;
          }
          std::string folder = folder_of(of.szPathName);
          if (s->of) *s->of = of;
          if (s->result) copy_out(s->result, static_cast<int>(kPathSize), folder);
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

BOOL _SELECTDIRDLG(HWND owner, LPCSTR pattern, LPSTR directory, OFSTRUCT* of) {
  DirectoryState s;
  s.pattern = pattern && *pattern ? pattern : "*.*";
  s.result = directory;
  s.of = of;
  // The state must be pushed before the dialog is created, because WM_INITDIALOG arrives inside
  // DialogBoxParam and already needs it.
  g_states.push_back(&s);
  const int result = DialogBoxParam(library_instance(), MAKEINTRESOURCE(IDD_SELECT_DIRECTORY), owner,
                                    SELECTDIRDLGPROC, 0);
  g_states.pop_back();
  // Cancel gives 0 and a dialog that cannot be created gives -1; both come back as FALSE.
  return result == 1;
}

BOOL FILEOPENDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  DirectoryState* s = state();
  if (!s) return FALSE;
  switch (msg) {
    case WM_INITDIALOG: {
      CENTERDLG(dialog);
      SendDlgItemMessage(dialog, IDC_OLD_NAME, EM_LIMITTEXT, kOldNameMax, 0);
      char spec[kPathSize];
      copy_out(spec, sizeof spec, s->pattern);
      DlgDirList(dialog, spec, IDC_OLD_FILES, IDC_OLD_DIRECTORY, s->attributes);
      SetDlgItemText(dialog, IDC_OLD_NAME, s->pattern.c_str());
      EnableWindow(GetDlgItem(dialog, IDOK), !s->pattern.empty());
      focus_and_select(dialog, IDC_OLD_NAME);
      // FALSE keeps the focus just set on the name; TRUE would let Windows choose the control.
      return FALSE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case IDC_OLD_NAME:
          if (HIWORD(lParam) == EN_CHANGE)
            EnableWindow(GetDlgItem(dialog, IDOK), GetWindowTextLength(GetDlgItem(dialog, IDC_OLD_NAME)) > 0);
          return TRUE;
        case IDC_OLD_FILES: {
          char chosen[kPathSize] = {};
          // The result is nonzero for a directory or drive, whose text then ends in a separator,
          // and zero for a file.
          const bool folder = DlgDirSelect(dialog, chosen, IDC_OLD_FILES);
          if (HIWORD(lParam) == LBN_SELCHANGE) {
            SetDlgItemText(dialog, IDC_OLD_NAME, folder ? (std::string(chosen) + s->pattern).c_str() : chosen);
          } else if (HIWORD(lParam) == LBN_DBLCLK) {
            if (folder) {
              char spec[kPathSize];
              copy_out(spec, sizeof spec, std::string(chosen) + s->pattern);
              DlgDirList(dialog, spec, IDC_OLD_FILES, IDC_OLD_DIRECTORY, s->attributes);
              SetDlgItemText(dialog, IDC_OLD_NAME, s->pattern.c_str());
            } else {
              SetDlgItemText(dialog, IDC_OLD_NAME, chosen);
              // A double-clicked file takes the same way as OK, so both apply the same checks and
              // fill the same results.
              old_open_ok(dialog, *s);
            }
          }
          return TRUE;
        }
        case IDOK: old_open_ok(dialog, *s); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

// On TRUE, name holds the file name without its directory and of the full path. default_extension
// must bring its own dot, since old_open_ok appends it as it is.
BOOL _DOFILEOPENDLG(HWND owner, LPCSTR pattern, LPCSTR default_extension, UINT attributes, LPSTR name,
                    OFSTRUCT* of) {
  DirectoryState s;
  s.pattern = pattern && *pattern ? pattern : "*.*";
  s.default_extension = default_extension ? default_extension : "";
  s.attributes = attributes;
  s.result = name;
  s.of = of;
  g_states.push_back(&s);
  const int result =
      DialogBoxParam(library_instance(), MAKEINTRESOURCE(IDD_OLD_OPEN), owner, FILEOPENDLGPROC, 0);
  g_states.pop_back();
  return result == 1;
}

// The older Save As: kept for callers of the old interface; the state is the caller's,
// pushed as for the older Open.
BOOL FILESAVEDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  DirectoryState* s = state();
  if (!s) return FALSE;
  switch (msg) {
    case WM_INITDIALOG: {
      CENTERDLG(dialog);
      SendDlgItemMessage(dialog, IDC_OLD_NAME, EM_LIMITTEXT, kOldNameMax, 0);
      SetDlgItemText(dialog, IDC_OLD_DIRECTORY, current_directory().c_str());
      return TRUE;
    }
    case WM_COMMAND:
      if (wParam == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      if (wParam != IDOK) return FALSE;
      {
        std::string name = dialog_text(dialog, IDC_OLD_NAME);
        OFSTRUCT of{};
        // OF_PARSE checks that the name can be resolved without touching the disk.
        if (name.empty() || OpenFile(name.c_str(), &of, OF_PARSE) == HFILE_ERROR) {
          MessageBeep(0);
          return TRUE;
        }
        if (!has_extension(name)) name += s->default_extension;
        // Recorded before the trial creation below, which would otherwise make the file look as if
        // it had been there.
        s->existed = exists(name, &of);
        if (!s->existed) {
          // Creating the file proves that the place can be written. It is closed and deleted
          // again, so no empty file is left for the caller.
          const HFILE file = OpenFile(name.c_str(), &of, OF_CREATE);
          if (file == HFILE_ERROR) {
            MessageBeep(0);
            return TRUE;
          }
          _lclose(file);
          OpenFile(name.c_str(), &of, OF_DELETE);
        }
        if (s->of) *s->of = of;
        if (s->result) copy_out(s->result, static_cast<int>(kPathSize), name);
        EndDialog(dialog, 1);
        return TRUE;
      }
    default: return FALSE;
  }
}
