// The Delete File dialog: the common Open dialog with "Delete" and "Done", asking the
// module owning each file whether and how it may go, and staying open for more.
#include "core/library_text.h"
#include "dialogs/document_dialog_common.h"
#include "dialogs/document_dialog_ids.h"

#include <kvutil.h>
#include <w16/commdlg.h>
#include <w16/windows.h>

#include <string>
#include <vector>

namespace {

using namespace kvutil;

struct DeleteState {
  DeleteCheckProc check = nullptr;
};

// The hook gets no argument for its state, so it finds it here. The entries point to locals of
// running _FILEDELETEDLG calls, and a dialog opened from within another adds its own at the end.
std::vector<DeleteState*> g_delete_states;  // innermost last

// OF_EXIST opens the file and closes it again, so there is no handle to release.
bool file_exists(const std::string& path) {
  OFSTRUCT of{};
  return OpenFile(path.c_str(), &of, OF_EXIST) != HFILE_ERROR;
}

void delete_named_file(HWND dialog, DeleteState& state) {
  std::string typed = dialog_text(dialog, IDC_FILE_NAME);
  while (!typed.empty() && typed.back() == ' ') typed.pop_back();
  if (typed.empty()) return;
  char name[KV_PATH_PART_SIZE];
  char extension[KV_PATH_PART_SIZE];
  const int found = __LSPLITPATH(typed.c_str(), nullptr, nullptr, name, extension);
  // A name typed with a drive or directory is used as it stands; a bare name is joined to the
  // directory the dialog shows.
  const std::string path = (found & (KV_SPLIT_DRIVE | KV_SPLIT_DIRECTORY))
                               ? typed
                               : in_directory(dialog_text(dialog, IDC_FILE_DIRECTORY), std::string(name) + extension);
  // With no check procedure the answer is nonzero, so the question below is still asked. An answer
  // of 0 ends the call without a message here.
  const int answer = state.check ? state.check(dialog, path.c_str(), KV_DELETE_ASK) : 4;
  if (answer == 0) return;
  char caption[128] = {};
  GetWindowText(dialog, caption, sizeof caption);
  std::vector<char> question(path.size() + 300);
  wsprintf(question.data(), library_string(IDS_DELETE_CONFIRM).c_str(), path.c_str());
  if (MessageBox(dialog, question.data(), caption, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  if (answer & KV_DELETE_BY_OWNER) {
    state.check(dialog, path.c_str(), KV_DELETE_REMOVE);
  } else {
    OFSTRUCT of{};
    OpenFile(path.c_str(), &of, OF_DELETE);
  }
  // A file that could not be deleted stays listed and named, so nothing claims otherwise.
  if (file_exists(path)) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  const std::string listed = std::string(name) + extension;
  // Starting at -1 searches the whole list. A negative result means the name is not listed, as can
  // happen when the file was typed with another path, and there is nothing to remove.
  const LRESULT at =
      SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), LPARAM(listed.c_str()));
  if (at >= 0) SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  SetDlgItemText(dialog, IDC_FILE_NAME, "");
}

}  // namespace

// Returning 1 tells the common dialog that the message is dealt with, so OK deletes a file and
// leaves the dialog open; 0 lets it carry on with its own handling.
UINT FILEDELETEDPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (g_delete_states.empty()) return 0;
  if (msg == WM_INITDIALOG) {
    CENTERDLG(dialog);
    return 1;
  }
  if (msg != WM_COMMAND) return 0;
  if (wParam == IDC_FILE_HELP) {
    send_frame_help();
    return 1;
  }
  if (wParam != IDOK) return 0;
  // A pattern lists its files, as in any file dialog.
  const std::string typed = dialog_text(dialog, IDC_FILE_NAME);
  if (__LSPLITPATH(typed.c_str(), nullptr, nullptr, nullptr, nullptr) & KV_SPLIT_WILDCARD) return 0;
  delete_named_file(dialog, *g_delete_states.back());
  return 1;
}

BOOL _FILEDELETEDLG(HWND owner, LPCSTR caption, LPCSTR filter, DeleteCheckProc check) {
  const std::string title = caption ? std::string(caption) : library_string(IDS_DELETE_CAPTION);
  char file[260] = {};
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = library_instance();
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrTitle = title.c_str();
  ofn.Flags = OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
  ofn.lpfnHook = FILEDELETEDPROC;
  ofn.lpTemplateName = MAKEINTRESOURCE(IDD_DELETE);
  DeleteState state{check};
  // Has to come before GetOpenFileName, which runs the hook until the dialog closes; the entry
  // goes once that returns.
  g_delete_states.push_back(&state);
  const BOOL result = GetOpenFileName(&ofn);
  g_delete_states.pop_back();
  return result;
}
