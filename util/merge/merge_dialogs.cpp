// The mail merge's dialogs: Merge File Type (the kind of source and its file) and the
// merge field picker, which runs on its caller's template.
#include <kvutil.h>
#include <module_protocol.h>

#include <w16/windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/library_state.h"
#include "core/library_text.h"
#include "merge/merge_sources.h"

namespace kvutil {
namespace {

// Runs two dialogs that work on the context SETMERGEINFO stored in g_merge. The first lets the
// user pick the address book, a dBASE table or a text file, reads that source's fields into a
// MergeInfo and closes only when the read succeeds. The second lists those fields and writes the
// chosen index, with the selected-only bit, through g_merge.option. Both end with 1 for an
// accepted choice and 0 for a cancelled one.
constexpr int kUseAddressBook = 100;
constexpr int kTypeGroup = 106;
constexpr int kDbfFile = 107;
constexpr int kTextFile = 108;
// Shares the number 100 with kUseAddressBook without a clash, as each belongs to a different
// dialog.
constexpr int kFieldList = 100;
constexpr int kSelectedBox = 109;
constexpr int kPickerHelp = 105;
constexpr UINT kReadError = 511;

// Set at WM_INITDIALOG and cleared at WM_DESTROY. Being a single global, it serves one open dialog
// at a time; while it is null, OK does nothing.
MergeInfo* g_type_info = nullptr;  // the record Merge File Type fills

void enable_types(HWND dialog, bool on) {
  for (int id : {kTypeGroup, kDbfFile, kTextFile}) EnableWindow(GetDlgItem(dialog, id), on);
}

void show_read_error(HWND dialog) {
  char text[128];
  load_library_string(kReadError, text, sizeof text);
  MessageBox(dialog, text, nullptr, MB_OK | MB_ICONSTOP);
}

void choose_source(HWND dialog) {
  MergeInfo* info = g_type_info;
  if (!info) return;
  std::string path;
  int type;
  if (IsDlgButtonChecked(dialog, kUseAddressBook)) {
    type = KV_MERGE_ADDRESS_BOOK;
    // The 16 extra bytes hold address.dbf, 11 characters, and its NUL behind the longest
    // directory.
    char name[KV_MERGE_NAME_BYTES + 16];
    std::snprintf(name, sizeof name, "%saddress.dbf", g_merge.directory);
    path = name;
  } else {
    type = IsDlgButtonChecked(dialog, kTextFile) ? KV_MERGE_TEXT : KV_MERGE_DBASE;
    const bool text = type == KV_MERGE_TEXT;
    char name[16] = {};
    OFSTRUCT of{};
    if (!_DOFILEOPENDLG(dialog, text ? "*.csv" : "*.dbf", text ? ".csv" : ".dbf", DDL_DRIVES | DDL_DIRECTORY, name, &of))
      return;
    path = of.szPathName;
  }
  // The type must be set before _READDATAFIELDS, which chooses its way of reading by it and may
  // itself change text to dBASE. The old value is kept so that a failed read can put it back; the
  // dialog then stays open for another try.
  const int16_t old_type = info->type;
  info->type = static_cast<int16_t>(type);
  if (!_READDATAFIELDS(info, path.c_str())) {
    info->type = old_type;
    show_read_error(dialog);
    return;
  }
  if (info->name) {
    const size_t n = std::min(path.size(), static_cast<size_t>(KV_MERGE_NAME_BYTES - 1));
    std::memcpy(info->name, path.data(), n);
    info->name[n] = 0;
  }
  EndDialog(dialog, 1);
}

// The static that shows the file's name: the empty one without an id.
HWND name_static(HWND dialog) {
  // Takes the first child that fits; a template without such a static gives 0, and the caller then
  // shows no file name.
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char class_name[16] = {};
    GetClassName(child, class_name, sizeof class_name);
    if (lstrcmpi(class_name, "static") == 0 && GetDlgCtrlID(child) == -1 && GetWindowTextLength(child) == 0)
      return child;
  }
  return 0;
}

void picker_start(HWND dialog) {
  CENTERDLG(dialog);
  const MergeInfo* info = g_merge.info;
  if (info && info->fields) {
    if (auto* fields = static_cast<const MergeField*>(GlobalLock(info->fields))) {
      // The smaller of the two bounds wins, so a count larger than the block, or a negative one
      // turned huge by the conversion, cannot run past the memory.
      const size_t n = std::min<size_t>(info->count, GlobalSize(info->fields) / sizeof(MergeField));
      for (size_t k = 0; k < n; ++k) {
        // A ten-character name fills its field without a NUL; the zeroed eleventh byte supplies
        // one.
        char name[11] = {};
        std::memcpy(name, fields[k].name, 10);
        // picker_ok stores the list box index as the field index, which holds only while the box
        // keeps the order of insertion.
        SendDlgItemMessage(dialog, kFieldList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
      }
      GlobalUnlock(info->fields);
    }
  }
  if (info && info->name) {
    char name[KV_PATH_PART_SIZE] = {}, extension[KV_PATH_PART_SIZE] = {};
    __LSPLITPATH(info->name, nullptr, nullptr, name, extension);
    if (HWND label = name_static(dialog)) SetWindowText(label, (std::string(name) + extension).c_str());
  }
  CheckDlgButton(dialog, kSelectedBox, g_merge.option && (*g_merge.option & KV_MERGE_SELECTED) ? 1 : 0);
}

void picker_ok(HWND dialog) {
  const LRESULT selected = SendDlgItemMessage(dialog, kFieldList, LB_GETCURSEL, 0, 0);
  if (selected == LB_ERR) {
    EndDialog(dialog, 0);
    return;
  }
  // Index and flag share one word: field 3 with the box ticked is stored as 3 | KV_MERGE_SELECTED.
  if (g_merge.option)
    *g_merge.option = static_cast<WORD>(selected) | (IsDlgButtonChecked(dialog, kSelectedBox) ? KV_MERGE_SELECTED : 0);
  EndDialog(dialog, 1);
}

}  // namespace
}  // namespace kvutil

using namespace kvutil;

extern "C" {

W16EXPORT BOOL MERGETYPEDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      CENTERDLG(dialog);
      g_type_info = lParam ? reinterpret_cast<MergeInfo*>(lParam) : g_merge.info;
      const int type = g_type_info ? g_type_info->type : KV_MERGE_DBASE;
      if (type == KV_MERGE_ADDRESS_BOOK) {
        CheckDlgButton(dialog, kUseAddressBook, 1);
        // The table button is preset even though it is disabled, so a choice is already there when
        // the address book is unticked.
        CheckRadioButton(dialog, kDbfFile, kTextFile, kDbfFile);
        enable_types(dialog, false);
      } else {
        CheckRadioButton(dialog, kDbfFile, kTextFile, type == KV_MERGE_TEXT ? kTextFile : kDbfFile);
      }
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case kUseAddressBook:
          // The notification code sits in the high word of lParam, as in 16-bit Windows messages.
          if (HIWORD(lParam) == BN_CLICKED) {
            const bool book = IsDlgButtonChecked(dialog, kUseAddressBook);
            enable_types(dialog, !book);
            if (!book) CheckRadioButton(dialog, kDbfFile, kTextFile, kDbfFile);
          }
          return TRUE;
        case kDbfFile:
        case kTextFile:
          CheckRadioButton(dialog, kDbfFile, kTextFile, static_cast<int>(wParam));
          return TRUE;
        case IDOK: choose_source(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    case WM_DESTROY: g_type_info = nullptr; return FALSE;
    default: return FALSE;
  }
}

W16EXPORT BOOL MAILMERGEDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: picker_start(dialog); return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case kFieldList:
          if (HIWORD(lParam) == LBN_DBLCLK) picker_ok(dialog);
          return TRUE;
        case IDOK: picker_ok(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case kPickerHelp:
          if (g_library.frame_window) SendMessage(g_library.frame_window, FM_HELP, 1, -1);
          return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

}  // extern "C"
