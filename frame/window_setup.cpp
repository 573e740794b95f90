// The saved window setup in [Windows]: Save Window Setup, ENUMWINDOWSCALLBACK and the restore
// run at start-up.
#include <module_protocol.h>
#include <w16/windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "frame_ids.h"
#include "frame_services.h"
#include "frame_state.h"
#include "help_viewer.h"
#include "master_dat.h"
#include "module_calls.h"
#include "util_bindings.h"

namespace frame {
namespace {

constexpr int kStateNormal = 5;
constexpr int kStateIconic = 7;
// The sign bit of a 16-bit state. Added to kStateNormal it gives 0x8005, which is saved as -32763;
// the restore recognises a maximised window by the negative value.
constexpr int kMaximisedBit = 0x8000;

// Lists the key names of the section by asking for a null key. Their order matters, because the
// saved start entry is an index into this list.
std::vector<std::string> window_keys() {
  FrameState& f = state();
  char list[1000];
  int n = util::get_profile_string(f.section_windows.c_str(), nullptr, "", list, sizeof list);
  if (n <= 0) return {};
  // The names come back separated by NULs with one more at the end. The extra 1 takes in that last
  // NUL, and the minimum keeps the length inside the buffer.
  return split_key_list(list, std::min<size_t>(n + 1, sizeof list));
}

// A [Windows] value: up to six comma-separated numbers.
std::vector<int> split_fields(const char* value) {
  // "1,5,10,20,310,220" gives six numbers and "2" gives one, while an empty value gives none. Each
  // conversion starts in the middle of the value and relies on latoi stopping at the comma.
  std::vector<int> fields;
  const char* p = value;
  while (*p && fields.size() < 6) {
    fields.push_back(util::latoi(p));
    const char* comma = std::strchr(p, ',');
    if (!comma) break;
    p = comma + 1;
  }
  return fields;
}

void write_int(const std::string& section, const std::string& key, int value) {
  util::write_profile_string(section.c_str(), key.c_str(), std::to_string(value).c_str());
}

// Writes one desktop entry and counts it.
BOOL write_entry(const std::string& key, int module, int entry_state, const RECT& r) {
  FrameState& f = state();
  char value[80];
  // Positions are saved relative to save_origin, which must be set beforehand: a left edge of 110
  // with an origin of 10 is written as 100.
  std::snprintf(value, sizeof value, "%d,%d,%d,%d,%d,%d", module, entry_state,
                r.left - f.save_origin.x, r.top - f.save_origin.y, r.right - f.save_origin.x,
                r.bottom - f.save_origin.y);
  ++f.save_entry_counter;
  return util::write_profile_string(f.section_windows.c_str(), key.c_str(), value);
}

// Carries the initial settings into the dialog and the user's choice back out. save_window_setup
// owns it and uses the result only after IDOK.
struct SetupChoice {
  bool desktop = false;
  int module = 0;
  bool maximise = true;
};

BOOL WINDOWSETUPDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  FrameState& f = state();
  // The pointer arrives only with WM_INITDIALOG, so it is kept for the later messages. It refers
  // to a local of save_window_setup, which lives as long as the modal dialog runs.
  static SetupChoice* choice = nullptr;
  switch (msg) {
    case WM_INITDIALOG:
      choice = reinterpret_cast<SetupChoice*>(lParam);
      for (const ModuleEntry& m : f.modules.entries)
        SendDlgItemMessage(dialog, IDC_SETUP_MODULES, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m.title.c_str()));
      // List positions serve as module indexes here and at IDOK, so the list must keep the order
      // in which the titles were added.
      SendDlgItemMessage(dialog, IDC_SETUP_MODULES, CB_SETCURSEL, choice->module, 0);
      CheckRadioButton(dialog, IDC_SETUP_SINGLE, IDC_SETUP_DESKTOP,
                       choice->desktop ? IDC_SETUP_DESKTOP : IDC_SETUP_SINGLE);
      CheckDlgButton(dialog, IDC_SETUP_MAXIMIZE, choice->maximise);
      util::center_dlg(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDC_SETUP_MODULES:
          // Picking a module by hand implies single-module form. Selecting by CB_SETCURSEL sends
          // no such notification, so the desktop button below can set the list without being
          // switched back.
          if (HIWORD(lParam) == CBN_SELCHANGE) {
            choice->desktop = false;
            CheckRadioButton(dialog, IDC_SETUP_SINGLE, IDC_SETUP_DESKTOP, IDC_SETUP_SINGLE);
          }
          return TRUE;
        case IDC_SETUP_SINGLE:
          choice->desktop = false;
          CheckRadioButton(dialog, IDC_SETUP_SINGLE, IDC_SETUP_DESKTOP, IDC_SETUP_SINGLE);
          return TRUE;
        case IDC_SETUP_DESKTOP:
          choice->desktop = true;
          CheckRadioButton(dialog, IDC_SETUP_SINGLE, IDC_SETUP_DESKTOP, IDC_SETUP_DESKTOP);
          SendDlgItemMessage(dialog, IDC_SETUP_MODULES, CB_SETCURSEL,
                             f.modules.valid(f.active_module) ? f.active_module : 0, 0);
          return TRUE;
        case IDC_SETUP_MAXIMIZE:
          choice->maximise = !choice->maximise;
          CheckDlgButton(dialog, IDC_SETUP_MAXIMIZE, choice->maximise);
          return TRUE;
        case IDC_SETUP_HELP:
          if (!show_help(dialog, f.help_file.c_str(), HELP_CONTEXT, 9002))
            message_box(f.frame_window, IDS_NO_HELP, nullptr, MB_OK | MB_ICONEXCLAMATION);
          else
            f.help_used = true;
          return TRUE;
        case IDOK: {
          LRESULT sel = SendDlgItemMessage(dialog, IDC_SETUP_MODULES, CB_GETCURSEL, 0, 0);
          // With nothing selected the list answers CB_ERR, which is no module index, and module 0
          // is taken.
          choice->module = f.modules.valid(static_cast<int>(sel)) ? static_cast<int>(sel) : 0;
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

// Records one window of module index; save_window_setup hands this function to the modules with
// AM_SAVEWINDOWS. It relies on save_origin and save_entry_counter having been set there. Windows
// that are not recorded answer TRUE.
WORD ENUMWINDOWSCALLBACK(WORD index, HWND window, WORD number) {
  FrameState& f = state();
  ModuleEntry* m = f.modules.at(index);
  if (!m || !IsWindow(window)) return TRUE;
  bool iconic = IsIconic(window);
  // Of a module's minimised windows only number 0 is recorded.
  if (iconic && number != 0) return TRUE;
  int entry_state = iconic ? kStateIconic : kStateNormal;
  RECT r;
  GetWindowRect(window, &r);
  if (window == f.active_child) {
    // Marks this window as the start entry, and must run before write_entry raises the counter.
    // The complement is negative for every entry, 0 giving -1 and 2 giving -3, whereas
    // single-module form stores the module plus 1, a positive number.
    write_int(f.section_info, f.key_module, ~f.save_entry_counter);
    LRESULT active = SendMessage(f.mdi_client, WM_MDIGETACTIVE, 0, 0);
    // The high word tells whether the active child is maximised. Its rectangle would then be the
    // maximised one, so the window is restored for a moment to measure its normal place. Redrawing
    // is off meanwhile to keep the change from showing.
    if (HIWORD(active)) {
      entry_state |= kMaximisedBit;
      SendMessage(window, WM_SETREDRAW, FALSE, 0);
      SendMessage(f.mdi_client, WM_MDIRESTORE, window, 0);
      GetWindowRect(window, &r);
      SendMessage(f.mdi_client, WM_MDIMAXIMIZE, window, 0);
      SendMessage(window, WM_SETREDRAW, TRUE, 0);
    }
  }
  return write_entry(m->key + std::to_string(number), index, static_cast<int16_t>(entry_state), r);
}

// Asks for the setup, then replaces the section with either one entry per window (desktop) or one
// bare number per module (single). Nothing is written before the dialog is confirmed.
void save_window_setup() {
  FrameState& f = state();
  SetupChoice choice;
  choice.desktop = desktop_mode(f.modules.start);
  choice.module = choice.desktop ? f.active_module : f.start_entry_module;
  if (!f.modules.valid(choice.module)) choice.module = 0;
  choice.maximise = util::get_profile_int(f.section_info.c_str(), f.key_maxmain.c_str(), 1) != 0;
  if (DialogBoxParam(f.instance, MAKEINTRESOURCE(IDD_WINDOW_SETUP), f.frame_window,
                     WINDOWSETUPDLGPROC, reinterpret_cast<LPARAM>(&choice)) != IDOK)
    return;

  // A null value deletes the key. The old keys must go first, since leftovers would shift the
  // positions that the start entry counts. The list is read once, before the first deletion.
  for (const std::string& key : window_keys())
    util::write_profile_string(f.section_windows.c_str(), key.c_str(), nullptr);
  write_int(f.section_info, f.key_maxmain, choice.maximise ? 1 : 0);

  f.save_entry_counter = 0;
  if (choice.desktop) {
    RECT origin;
    GetWindowRect(f.mdi_client, &origin);
    // A maximised frame can put its edges slightly off the screen; an origin of -4 is taken as 0.
    f.save_origin = POINT{std::max<int16_t>(origin.left, 0), std::max<int16_t>(origin.top, 0)};
    for (int i = 0; i < f.modules.count(); ++i) {
      ModuleEntry& m = f.modules.entries[i];
      if (m.has_window) {
        call_module(i, 0, AM_SAVEWINDOWS, static_cast<WPARAM>(i),
                    reinterpret_cast<LPARAM>(&ENUMWINDOWSCALLBACK));
      } else {
        // A module without a window still gets an entry, so that it comes back as an icon. The
        // rectangle only fills the fields, as the restore does not position iconic entries.
        RECT r{};
        if (m.window) GetWindowRect(m.window, &r);
        write_entry(m.key + "0", i, kStateIconic, r);
      }
    }
    // [Windows] is never left empty: the chosen module stands in single-module form.
    if (f.save_entry_counter == 0 && f.modules.valid(choice.module))
      write_int(f.section_windows, f.modules.entries[choice.module].key, choice.module);
  } else {
    // Entry i names module i, so in this form the position of an entry and its module index are
    // the same number.
    for (int i = 0; i < f.modules.count(); ++i) write_int(f.section_windows, f.modules.entries[i].key, i);
    write_int(f.section_info, f.key_module, choice.module + 1);
  }
  // Read back from the profile, so the value in memory follows what was just saved, including a
  // start entry written by ENUMWINDOWSCALLBACK.
  f.modules.start = make_start_value(
      static_cast<int16_t>(util::get_profile_int(f.section_info.c_str(), f.key_module.c_str(), 0)),
      f.modules.count());
}

// Recreates the saved windows in key order, announces the start to the modules, then activates the
// start window and opens the document. Answers false when nothing is saved or when a window or
// needed module cannot be had; windows made up to that point are left in place.
bool restore_window_setup(const std::string& document_path, bool embedding) {
  FrameState& f = state();
  std::vector<std::string> keys = window_keys();
  if (keys.empty()) return false;
  if (f.modules.count() >= 4 && !f.modules.entries[MODULE_STARTUP].loaded) load_module(MODULE_STARTUP);

  bool desktop = desktop_mode(f.modules.start);
  int start_entry = start_number(f.modules.start);
  // A start number beyond the saved entries falls back to the first one.
  if (start_entry >= static_cast<int>(keys.size())) start_entry = 0;
  int document_module_index = -1;
  if (!embedding && !document_path.empty()) {
    document_module_index = document_module(document_path);
    if (document_module_index >= 0) start_entry = document_module_index;
  }
  HWND start_window = 0, document_window = 0;
  bool start_maximised = false;
  f.start_entry_module = 0;

  for (size_t n = 0; n < keys.size(); ++n) {
    char value[40];
    util::get_profile_string(f.section_windows.c_str(), keys[n].c_str(), "", value, sizeof value);
    std::vector<int> fields = split_fields(value);
    if (fields.empty() || !f.modules.valid(fields[0])) continue;  // names no installed module
    int module = fields[0];
    bool at_start = static_cast<int>(n) == start_entry;
    // Single-module entries carry no state, so only the start entry opens fully. With the values
    // "0", "1" and "2" and start entry 1, modules 0 and 2 become icons.
    int entry_state = fields.size() > 1 ? fields[1] : (at_start ? kStateNormal : kStateIconic);
    bool maximised = static_cast<int16_t>(entry_state) < 0;
    // The mask strips the maximised bit: -32763 & 0x7FFF is 5.
    bool iconic = !maximised && (entry_state & 0x7FFF) == kStateIconic;
    HWND w;
    // Icons are only stubs, which spares creating the module's real window. Embedding uses stubs
    // for every entry.
    if (embedding || iconic) {
      w = create_stub(module);
      if (!w) return false;
      if (n == 0) {
        ShowWindow(w, SW_HIDE);
        ShowWindow(w, SW_SHOWMINNOACTIVE);
      }
    } else {
      w = ensure_module_window(module, 0, 0);
      if (!w) return false;
      if (module == document_module_index) document_window = w;
    }
    if (at_start) {
      start_window = w;
      start_maximised = maximised;
      f.start_entry_module = module;
    }
    // The saved right and bottom edges become a size: 10,20,310,220 moves the window to 10,20 with
    // 300 by 200. Entries with fewer than six fields keep the place they were created with.
    if (desktop && !iconic && fields.size() >= 6)
      MoveWindow(w, fields[2], fields[3], fields[4] - fields[2], fields[5] - fields[3], TRUE);
  }
  // The document's module had no entry or only an icon, so it gets a real window now, which also
  // takes over as the start window.
  if (document_module_index >= 0 && !embedding && !document_window) {
    document_window = ensure_module_window(document_module_index, 0, 0);
    if (!document_window) return false;
    start_window = document_window;
  }
  broadcast(AM_STARTED, 1, 0);
  if (embedding) {
    // An embedding start opens no document and activates nothing, but it does need the chart and
    // sheet modules loaded.
    for (int i : {MODULE_CHART, MODULE_SHEET}) {
      ModuleEntry* m = f.modules.at(i);
      if (!m || (!m->loaded && !load_module(i))) return false;
    }
  } else if (start_window) {
    SendMessage(f.mdi_client, WM_MDIACTIVATE, start_window, 0);
    SendMessage(start_window, WM_MDIACTIVATE, 1, 0);
    SetFocus(start_window);
    // Maximising follows activation so that it applies to the start window. Tiling is left to
    // single-module form, since it would undo the positions restored for a desktop.
    if (start_maximised) SendMessage(f.mdi_client, WM_MDIMAXIMIZE, start_window, 0);
    else if (!desktop) SendMessage(f.mdi_client, WM_MDITILE, 0, 0);
    if (document_module_index >= 0)
      call_module(document_module_index, f.instance, AM_OPENFILE, 0,
                  reinterpret_cast<LPARAM>(document_path.c_str()));
  }
  SendMessage(f.mdi_client, WM_MDIICONARRANGE, 0, 0);
  return true;
}

}  // namespace frame
