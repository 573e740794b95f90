// DlgDirList and DlgDirSelect for list and combo boxes: the files of a DOS path pattern,
// directories as "[name]" and drives as "[-c-]", and the current directory shown in a
// static control.
#include <w16/windows.h>


#include <cstring>
#include <string>

namespace {

bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

std::string to_oem(const std::string& ansi) {
  std::string out(ansi.size() + 1, '\0');
  AnsiToOem(ansi.c_str(), out.data());
  out.resize(ansi.size());
  return out;
}

// Makes the folder of a path (with its drive) current; false when it does not exist.
bool enter_folder(const std::string& folder) {
  std::string f = folder;
  if (f.size() >= 2 && f[1] == ':') {
    int drive = (f[0] | 0x20) - 'a';
    if (drive < 0 || drive > 25) return false;
    UINT old = DosGetDrive();
    DosSetDrive(UINT(drive));
    if (DosGetDrive() != UINT(drive)) {
      DosSetDrive(old);
      return false;
    }
    if (f.size() == 2) return true;
  }
  return DosChDir(to_oem(f).c_str()) == 0;
}

std::string current_folder() {
  char dir[80] = "";
  DosGetCurDir(0, dir);
  char ansi[80];
  OemToAnsi(dir, ansi);
  std::string out;
  out += char('a' + DosGetDrive());
  out += ":\\";
  out += ansi;
  AnsiLowerBuff(out.data(), UINT(out.size()));
  return out;
}

// Splits the path into the folder to enter and the pattern to list; false when the folder
// does not exist.
bool resolve(LPSTR path, std::string& pattern) {
  std::string p = path ? path : "";
  if (p.empty()) p = "*.*";
  if (!has_wildcard(p)) {
    // A folder or a drive: entered, and listed whole.
    if (enter_folder(p)) {
      pattern = "*.*";
      return true;
    }
  }
  size_t cut = p.find_last_of("\\:");
  std::string folder = cut == std::string::npos ? "" : p.substr(0, cut + 1);
  pattern = cut == std::string::npos ? p : p.substr(cut + 1);
  if (folder.size() > 1 && folder.back() == '\\' && folder[folder.size() - 2] != ':')
    folder.pop_back();
  if (!folder.empty() && !enter_folder(folder)) return false;
  if (pattern.empty()) pattern = "*.*";
  return true;
}

int fill(HWND dialog, LPSTR path, int list_id, int static_id, UINT attributes, bool combo) {
  std::string pattern;
  if (!resolve(path, pattern)) return FALSE;
  if (path) strcpy(path, pattern.c_str());
  if (list_id) {
    HWND list = GetDlgItem(dialog, list_id);
    if (!list) return FALSE;
    SendMessage(list, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
    SendMessage(list, combo ? CB_DIR : LB_DIR, WPARAM(attributes & ~DDL_POSTMSGS),
                LPARAM(pattern.c_str()));
  }
  if (static_id) SetDlgItemText(dialog, static_id, current_folder().c_str());
  return TRUE;
}

BOOL select(HWND dialog, LPSTR path, int id, bool combo) {
  HWND list = GetDlgItem(dialog, id);
  if (!list || !path) return FALSE;
  int sel = int(SendMessage(list, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
  if (sel < 0) return FALSE;
  char text[64] = "";
  if (SendMessage(list, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, WPARAM(sel), 0) >= LRESULT(sizeof text))
    return FALSE;
  SendMessage(list, combo ? CB_GETLBTEXT : LB_GETTEXT, WPARAM(sel), LPARAM(text));
  std::string t = text;
  if (t.size() == 5 && t[0] == '[' && t[1] == '-' && t[3] == '-' && t[4] == ']') {
    std::string drive = std::string(1, t[2]) + ":";
    strcpy(path, drive.c_str());
    return TRUE;
  }
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
    std::string dir = t.substr(1, t.size() - 2) + "\\";
    strcpy(path, dir.c_str());
    return TRUE;
  }
  strcpy(path, t.c_str());
  return FALSE;
}

}  // namespace

int DlgDirList(HWND dialog, LPSTR path, int list_id, int static_id, UINT attributes) {
  return fill(dialog, path, list_id, static_id, attributes, false);
}

int DlgDirListComboBox(HWND dialog, LPSTR path, int combo_id, int static_id, UINT attributes) {
  return fill(dialog, path, combo_id, static_id, attributes, true);
}

BOOL DlgDirSelect(HWND dialog, LPSTR path, int list_id) { return select(dialog, path, list_id, false); }

BOOL DlgDirSelectComboBox(HWND dialog, LPSTR path, int combo_id) {
  return select(dialog, path, combo_id, true);
}
