// The Open and Save As dialogs: the layer's own template or the caller's, with the control
// ids of Windows 3.1, the caller's hook seeing every message first, the file and folder
// lists of the kernel's drives, and the checks the flags ask for.
#include <w16/commdlg.h>
#include <w16/kernel.h>
#include <w16/windows.h>

#include "user/dialog_internal.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the Open and Save As dialogs over an OPENFILENAME record and keeps the error code that
// CommDlgExtendedError returns. run checks the record, works out the starting pattern and folder,
// pushes a FileDialog on g_open and starts file_proc, which serves the entry at the back. The
// folder and pattern in that entry are the dialog's state: the list and combo boxes and typed
// names change them, then list_files shows the result. on_ok settles a typed name and fills the
// record. g_error is shared with the Font dialog, and run resets it at its start.
DWORD g_error = 0;

// dir is kept in upper case and free of "." and "..", because its values come out of normal,
// directly or through on_ok's full path. join and list_files rely on its first three characters
// being the drive and root.
struct FileDialog {
  OPENFILENAME* ofn;
  bool save;
  std::string dir;      // "C:\\DATA", no trailing backslash but at the root ("C:\\")
  std::string pattern;  // "*.TXT;*.DOC"
  UINT ok_msg, sel_msg, help_msg;
};

std::vector<FileDialog*> g_open;  // innermost last

struct Filter {
  std::string text, pattern;
};

// Splits the caller's list of text and pattern pairs, each string ended by a zero and the list by
// an empty string. "Text\0*.TXT\0\0" gives one pair. A text with no pattern after it is dropped,
// and a null list gives no pairs.
std::vector<Filter> filters(LPCSTR list) {
  std::vector<Filter> out;
  if (!list) return out;
  while (*list) {
    Filter f;
    f.text = list;
    list += f.text.size() + 1;
    if (!*list) break;
    f.pattern = list;
    list += f.pattern.size() + 1;
    out.push_back(f);
  }
  return out;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// dir must not be empty, as its last character is read. With dir C:\DATA, A.TXT gives
// C:\DATA\A.TXT, \A.TXT gives C:\A.TXT, and a name with its own drive is returned unchanged.
std::string join(const std::string& dir, const std::string& name) {
  if (name.size() >= 2 && name[1] == ':') return name;
  if (!name.empty() && name[0] == '\\') return dir.substr(0, 2) + name;
  return dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

bool is_dir(const std::string& path) {
  // A root has no directory entry to find, so its form alone decides.
  if (path.size() == 3 && path[1] == ':' && path[2] == '\\') return true;
  DOSFINDDATA fd;
  // Attribute 0x10 asks for folders in addition to ordinary files, so the entry found has to be
  // tested as well.
  return DosFindFirst(path.c_str(), 0x10, &fd) == 0 && (fd.attrib & 0x10);
}

bool is_file(const std::string& path) {
  DOSFINDDATA fd;
  return DosFindFirst(path.c_str(), 0x07, &fd) == 0 && !(fd.attrib & 0x10);
}

// Collapses "." and ".." in an absolute DOS path.
std::string normal(const std::string& path) {
  std::string drive = path.substr(0, 2);
  std::vector<std::string> parts;
  // Starts after the drive, colon and backslash. C:\DATA\..\WORK becomes C:\WORK; a ".." at the
  // root has nothing to drop and is ignored.
  size_t at = 3;
  while (at <= path.size()) {
    size_t end = path.find('\\', at);
    if (end == std::string::npos) end = path.size();
    std::string p = path.substr(at, end - at);
    if (p == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!p.empty() && p != ".") {
      parts.push_back(p);
    }
    at = end + 1;
  }
  // The root keeps its backslash and other paths end without one, the form that dir promises.
  std::string out = drive + "\\";
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
  return upper(out);
}

void list_files(HWND dialog, FileDialog& fd) {
  SendDlgItemMessage(dialog, lst1, LB_RESETCONTENT, 0, 0);
  SendDlgItemMessage(dialog, lst2, LB_RESETCONTENT, 0, 0);
  std::vector<std::string> names, dirs;
  size_t at = 0;
  while (at <= fd.pattern.size()) {
    size_t end = fd.pattern.find(';', at);
    if (end == std::string::npos) end = fd.pattern.size();
    std::string one = fd.pattern.substr(at, end - at);
    if (!one.empty()) {
      DOSFINDDATA f;
      for (UINT r = DosFindFirst(join(fd.dir, one).c_str(), 0x01, &f); r == 0; r = DosFindNext(&f))
        if (!(f.attrib & 0x10)) names.push_back(upper(f.name));
    }
    at = end + 1;
  }
  std::sort(names.begin(), names.end());
  // Patterns can overlap: with *.TXT;A*.* the file A.TXT is found twice. unique drops only
  // neighbours, so the sort has to come first.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (const std::string& n : names) SendDlgItemMessage(dialog, lst1, LB_ADDSTRING, 0, LPARAM(n.c_str()));
  // The folder list: the path from the root down, then the subfolders.
  std::string root = fd.dir.substr(0, 3);
  // Position carries meaning in this list: for C:\DATA\WORK it starts with C:\, DATA, WORK as
  // items 0, 1 and 2, and bracketed names follow. file_proc rebuilds a path from these positions,
  // so the list box must not sort.
  SendDlgItemMessage(dialog, lst2, LB_ADDSTRING, 0, LPARAM(upper(root).c_str()));
  DOSFINDDATA f;
  for (UINT r = DosFindFirst(join(fd.dir, "*.*").c_str(), 0x10, &f); r == 0; r = DosFindNext(&f))
    if ((f.attrib & 0x10) && std::strcmp(f.name, ".") != 0 && std::strcmp(f.name, "..") != 0)
      dirs.push_back("[" + upper(f.name) + "]");
  std::sort(dirs.begin(), dirs.end());
  if (fd.dir.size() > 3) {
    std::string rest = fd.dir.substr(3);
    size_t s = 0;
    while (s <= rest.size()) {
      size_t e = rest.find('\\', s);
      if (e == std::string::npos) e = rest.size();
      SendDlgItemMessage(dialog, lst2, LB_ADDSTRING, 0, LPARAM(upper(rest.substr(s, e - s)).c_str()));
      s = e + 1;
    }
  }
  for (const std::string& d : dirs) SendDlgItemMessage(dialog, lst2, LB_ADDSTRING, 0, LPARAM(d.c_str()));
  SetDlgItemText(dialog, stc1, fd.dir.c_str());
  char drives[8] = "*";
  SendDlgItemMessage(dialog, cmb2, CB_RESETCONTENT, 0, 0);
  DlgDirListComboBox(dialog, drives, cmb2, 0, DDL_DRIVES | DDL_EXCLUSIVE);
  // The drive entries read like [-c-], so the upper-case letter of dir is turned to lower case
  // first.
  std::string sel = "[-" + std::string(1, char(fd.dir[0] + 'a' - 'A')) + "-]";
  SendDlgItemMessage(dialog, cmb2, CB_SELECTSTRING, WPARAM(-1), LPARAM(sel.c_str()));
}

UINT call_hook(FileDialog& fd, HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!(fd.ofn->Flags & OFN_ENABLEHOOK) || !fd.ofn->lpfnHook) return 0;
  return fd.ofn->lpfnHook(dialog, msg, wParam, lParam);
}

// OK: a wildcard lists, a folder opens, a file name is checked and handed back.
void on_ok(HWND dialog, FileDialog& fd) {
  char buf[260] = {};
  GetDlgItemText(dialog, edt1, buf, sizeof buf);
  std::string name = buf;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(name.begin());
  if (name.empty()) return;
  OPENFILENAME& ofn = *fd.ofn;
  // The later checks work on this one absolute path, so a name relative to the listed folder, one
  // with ".." and a full path are treated alike.
  std::string full = normal(join(fd.dir, name));
  size_t slash = full.rfind('\\');
  std::string last = full.substr(slash + 1);
  if (has_wildcard(last)) {
    // For C:\*.TXT the last backslash is at index 2 and belongs to the root, so three characters
    // are kept; for C:\DATA\*.TXT the part before the backslash is taken.
    std::string dir = slash <= 2 ? full.substr(0, 3) : full.substr(0, slash);
    if (!is_dir(dir)) {
      MessageBox(dialog, (dir + "\nPath does not exist.\nPlease verify the correct path was given.").c_str(),
                 ofn.lpstrTitle ? ofn.lpstrTitle : (fd.save ? "Save As" : "Open"), MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    // Changed only after the folder was found, so a mistyped path leaves the dialog where it was.
    fd.dir = dir;
    fd.pattern = upper(last);
    SetDlgItemText(dialog, edt1, fd.pattern.c_str());
    list_files(dialog, fd);
    return;
  }
  if (is_dir(full)) {
    fd.dir = full;
    SetDlgItemText(dialog, edt1, fd.pattern.c_str());
    list_files(dialog, fd);
    return;
  }
  const char* caption = ofn.lpstrTitle ? ofn.lpstrTitle : (fd.save ? "Save As" : "Open");
  // Comes after the folder test, so a folder name without a dot opens instead of gaining an
  // extension. With "text" in lpstrDefExt, REPORT becomes REPORT.TEX.
  if (last.find('.') == std::string::npos && ofn.lpstrDefExt && *ofn.lpstrDefExt)
    full += "." + upper(ofn.lpstrDefExt).substr(0, 3);
  std::string dir = slash <= 2 ? full.substr(0, 3) : full.substr(0, slash);
  if ((ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !is_dir(dir)) {
    MessageBox(dialog, (full + "\nPath does not exist.\nPlease verify the correct path was given.").c_str(),
               caption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  bool exists = is_file(full);
  if ((ofn.Flags & OFN_FILEMUSTEXIST) && !exists) {
    MessageBox(dialog, (full + "\nFile not found.\nPlease verify the correct filename was given.").c_str(),
               caption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (fd.save && exists && (ofn.Flags & OFN_OVERWRITEPROMPT) &&
      MessageBox(dialog, (full + " already exists.\nDo you want to replace it?").c_str(), caption,
                 MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
    return;
  size_t offset = full.rfind('\\') + 1;
  size_t dot = full.find('.', offset);
  // For C:\DATA\A.TXT the name starts at 8 and the extension at 10. Without a dot the extension
  // offset points at the terminating zero.
  ofn.nFileOffset = UINT(offset);
  ofn.nFileExtension = UINT(dot == std::string::npos ? full.size() : dot + 1);
  if (ofn.lpstrFile) {
    // The terminator counts too. If the buffer is too small, its first two bytes receive the
    // needed size as a WORD, given room for them, and the dialog ends with IDABORT, so run returns
    // FALSE with the error set.
    if (full.size() + 1 > ofn.nMaxFile) {
      g_error = FNERR_BUFFERTOOSMALL;
      if (ofn.nMaxFile >= 2) {
        WORD need = WORD(full.size() + 1);
        std::memcpy(ofn.lpstrFile, &need, 2);
      }
      EndDialog(dialog, IDABORT);
      return;
    }
    std::memcpy(ofn.lpstrFile, full.c_str(), full.size() + 1);
  }
  if (ofn.lpstrFileTitle && ofn.nMaxFileTitle) {
    std::string title = full.substr(offset);
    size_t n = std::min<size_t>(title.size(), ofn.nMaxFileTitle - 1);
    std::memcpy(ofn.lpstrFileTitle, title.data(), n);
    ofn.lpstrFileTitle[n] = 0;
  }
  // chx1 is hidden under OFN_HIDEREADONLY, and the caller's flag is then left alone.
  if (!(ofn.Flags & OFN_HIDEREADONLY)) {
    if (IsDlgButtonChecked(dialog, chx1)) ofn.Flags |= OFN_READONLY;
    else ofn.Flags &= ~OFN_READONLY;
  }
  // The hook may refuse the name: it stays in the dialog.
  if (call_hook(fd, dialog, fd.ok_msg, 0, LPARAM(&ofn))) return;
  EndDialog(dialog, IDOK);
}

BOOL file_proc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (g_open.empty()) return FALSE;
  FileDialog& fd = *g_open.back();
  OPENFILENAME& ofn = *fd.ofn;
  if (msg == WM_INITDIALOG) {
    if (ofn.lpstrTitle) SetWindowText(dialog, ofn.lpstrTitle);
    for (const Filter& f : filters(ofn.lpstrFilter))
      SendDlgItemMessage(dialog, cmb1, CB_ADDSTRING, 0, LPARAM(f.text.c_str()));
    // nFilterIndex counts from 1 and the combo box from 0; an index of 0 selects the first filter.
    SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, ofn.nFilterIndex ? ofn.nFilterIndex - 1 : 0, 0);
    if (ofn.Flags & OFN_HIDEREADONLY) ShowWindow(GetDlgItem(dialog, chx1), SW_HIDE);
    else CheckDlgButton(dialog, chx1, (ofn.Flags & OFN_READONLY) ? 1 : 0);
    if (!(ofn.Flags & OFN_SHOWHELP)) ShowWindow(GetDlgItem(dialog, pshHelp), SW_HIDE);
    SendDlgItemMessage(dialog, edt1, EM_LIMITTEXT, 127, 0);
    list_files(dialog, fd);
    // A file name proposed by the caller takes precedence over the pattern. The hook runs next, so
    // it sees the controls already filled.
    SetDlgItemText(dialog, edt1, ofn.lpstrFile && *ofn.lpstrFile ? ofn.lpstrFile : fd.pattern.c_str());
    UINT r = call_hook(fd, dialog, msg, wParam, LPARAM(&ofn));
    return (ofn.Flags & OFN_ENABLEHOOK) && ofn.lpfnHook ? BOOL(r) : TRUE;
  }
  // The hook's answer to WM_CTLCOLOR is the brush itself, as a dialog procedure's is.
  if (UINT r = call_hook(fd, dialog, msg, wParam, lParam)) return msg == WM_CTLCOLOR ? BOOL(r) : TRUE;
  if (msg != WM_COMMAND) return FALSE;
  WORD code = HIWORD(lParam);
  switch (wParam) {
    case IDOK: on_ok(dialog, fd); return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    case pshHelp:
      if (ofn.hwndOwner) SendMessage(ofn.hwndOwner, fd.help_msg, WPARAM(dialog), LPARAM(&ofn));
      return TRUE;
    case lst1:
      // A click copies the name to the edit field and tells the hook, whose answer is not used
      // here; a double click also acts as OK.
      if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
        LRESULT i = SendDlgItemMessage(dialog, lst1, LB_GETCURSEL, 0, 0);
        char name[64] = {};
        if (i >= 0) SendDlgItemMessage(dialog, lst1, LB_GETTEXT, WPARAM(i), LPARAM(name));
        SetDlgItemText(dialog, edt1, name);
        call_hook(fd, dialog, fd.sel_msg, lst1, MAKELPARAM(WORD(i), CD_LBSELCHANGE));
        if (code == LBN_DBLCLK) on_ok(dialog, fd);
      }
      return TRUE;
    case lst2:
      if (code == LBN_DBLCLK) {
        LRESULT i = SendDlgItemMessage(dialog, lst2, LB_GETCURSEL, 0, 0);
        char name[64] = {};
        if (i < 0) return TRUE;
        SendDlgItemMessage(dialog, lst2, LB_GETTEXT, WPARAM(i), LPARAM(name));
        std::string n = name;
        if (n.size() > 2 && n.front() == '[') {
          fd.dir = normal(join(fd.dir, n.substr(1, n.size() - 2)));
        } else {
          // An entry of the path: the folders down to it.
          std::string path = fd.dir.substr(0, 3);
          // Item 0 is the root already in path, so choosing it skips the loop. In
          // C:\DATA\WORK\NEW, item 2 adds DATA and WORK.
          for (LRESULT k = 1; k <= i; ++k) {
            char part[64] = {};
            SendDlgItemMessage(dialog, lst2, LB_GETTEXT, WPARAM(k), LPARAM(part));
            path = join(path, part);
          }
          fd.dir = normal(path);
        }
        list_files(dialog, fd);
      }
      return TRUE;
    case cmb1:
      if (code == CBN_SELCHANGE) {
        auto list = filters(ofn.lpstrFilter);
        LRESULT i = SendDlgItemMessage(dialog, cmb1, CB_GETCURSEL, 0, 0);
        // The list is split again in the order that filled the combo box, which own_template
        // leaves unsorted, so the index finds the same pair.
        if (i >= 0 && size_t(i) < list.size()) {
          fd.pattern = upper(list[size_t(i)].pattern);
          ofn.nFilterIndex = DWORD(i + 1);
          SetDlgItemText(dialog, edt1, fd.pattern.c_str());
          list_files(dialog, fd);
        }
      }
      return TRUE;
    case cmb2:
      if (code == CBN_SELCHANGE) {
        char text[16] = {};
        LRESULT i = SendDlgItemMessage(dialog, cmb2, CB_GETCURSEL, 0, 0);
        if (i >= 0) SendDlgItemMessage(dialog, cmb2, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        if (text[0] == '[' && text[1] == '-') {
          char letter = char(text[2] >= 'a' ? text[2] - 'a' + 'A' : text[2]);
          char cur[64] = {};
          // Drives count from 1 here, so C is 3. The folder returned is put behind the root, and
          // the dialog moves to that drive's own current folder.
          DosGetCurDir(UINT(letter - 'A' + 1), cur);
          fd.dir = normal(std::string(1, letter) + ":\\" + cur);
          list_files(dialog, fd);
        }
      }
      return TRUE;
    default: return FALSE;
  }
}

// The ids are the ones file_proc and list_files address. lst2 has no LBS_SORT, because the order
// of its items describes the path.
w16::user::DialogTemplate own_template(bool save) {
  w16::user::DialogTemplate t;
  t.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.x = 36;
  t.y = 24;
  t.cx = 264;
  t.cy = 134;
  t.caption = save ? "Save As" : "Open";
  t.add_item("STATIC", -1, SS_LEFT, 6, 6, 76, 9, "File &Name:");
  t.add_item("EDIT", edt1, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 6, 16, 90, 12, "");
  t.add_item("LISTBOX", lst1, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 6, 32, 90, 68, "");
  t.add_item("STATIC", -1, SS_LEFT, 110, 6, 92, 9, "&Directories:");
  t.add_item("STATIC", stc1, SS_LEFT, 110, 18, 92, 9, "");
  t.add_item("LISTBOX", lst2, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 110, 32, 92, 68, "");
  t.add_item("STATIC", -1, SS_LEFT, 6, 104, 90, 9, save ? "Save File as &Type:" : "List Files of &Type:");
  t.add_item("COMBOBOX", cmb1, CBS_DROPDOWNLIST | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 6, 114, 90, 36, "");
  t.add_item("STATIC", -1, SS_LEFT, 110, 104, 92, 9, "Dri&ves:");
  t.add_item("COMBOBOX", cmb2, CBS_DROPDOWNLIST | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 110, 114, 92, 68, "");
  t.add_item("BUTTON", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 208, 6, 50, 14, "OK");
  t.add_item("BUTTON", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 208, 24, 50, 14, "Cancel");
  t.add_item("BUTTON", pshHelp, BS_PUSHBUTTON | WS_TABSTOP, 208, 46, 50, 14, "&Help");
  t.add_item("BUTTON", chx1, BS_AUTOCHECKBOX | WS_TABSTOP, 208, 68, 50, 12, "&Read Only");
  return t;
}

BOOL run(OPENFILENAME* ofn, bool save) {
  g_error = 0;
  if (!ofn) {
    g_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  if (ofn->lStructSize != sizeof(OPENFILENAME)) {
    g_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook) {
    g_error = CDERR_NOHOOK;
    return FALSE;
  }
  FileDialog fd{ofn, save, "", "*.*", RegisterWindowMessage(FILEOKSTRING),
                RegisterWindowMessage(LBSELCHSTRING), RegisterWindowMessage(HELPMSGSTRING)};
  auto list = filters(ofn->lpstrFilter);
  if (!list.empty()) {
    // An index of 0 or past the end falls back to the first filter.
    size_t i = ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= list.size() ? ofn->nFilterIndex - 1 : 0;
    fd.pattern = upper(list[i].pattern);
  }
  if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) {
    // A folder without a drive is placed on the current one; DosGetDrive counts from 0, so 2
    // becomes C.
    fd.dir = normal(ofn->lpstrInitialDir[1] == ':' ? std::string(ofn->lpstrInitialDir)
                                                   : join(std::string(1, char('A' + DosGetDrive())) + ":\\",
                                                          ofn->lpstrInitialDir));
  } else {
    char cur[64] = {};
    UINT drive = DosGetDrive();
    DosGetCurDir(drive + 1, cur);
    fd.dir = normal(std::string(1, char('A' + drive)) + ":\\" + cur);
  }
  // fd is a local, so both exits below take it off the stack before returning.
  g_open.push_back(&fd);
  int r;
  if (ofn->Flags & OFN_ENABLETEMPLATE) {
    if (!ofn->hInstance) {
      g_open.pop_back();
      g_error = CDERR_NOHINSTANCE;
      return FALSE;
    }
    r = DialogBoxParam(ofn->hInstance, ofn->lpTemplateName, ofn->hwndOwner, file_proc, LPARAM(ofn));
    if (r == -1) g_error = CDERR_FINDRESFAILURE;
  } else {
    HWND dialog = w16::user::create_dialog(0, own_template(save), ofn->hwndOwner, file_proc, LPARAM(ofn));
    r = dialog ? w16::user::run_modal_dialog(dialog, ofn->hwndOwner) : -1;
    if (r == -1) g_error = CDERR_DIALOGFAILURE;
  }
  g_open.pop_back();
  return r == IDOK;
}

}  // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn) { return run(ofn, false); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return run(ofn, true); }
DWORD CommDlgExtendedError(void) { return g_error; }

// The Font dialog's errors share the one code.
DWORD commdlg_set_error(DWORD error) { return g_error = error; }

// Returns 0 when the title was copied, -1 for a null, empty or wildcard name or a path ending in a
// separator, and otherwise the buffer size needed. For C:\DATA\A.TXT and a size of 4 it returns 6
// and leaves title untouched.
int GetFileTitle(LPCSTR file, LPSTR title, UINT size) {
  if (!file) return -1;
  const char* name = file;
  for (const char* p = file; *p; ++p)
    if (*p == '\\' || *p == ':' || *p == '/') name = p + 1;
  size_t n = std::strlen(name);
  if (!*name || std::strpbrk(name, "*?[]")) return -1;
  if (!title || size < n + 1) return int(n + 1);
  std::memcpy(title, name, n + 1);
  return 0;
}
