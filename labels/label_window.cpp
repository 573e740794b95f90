// The label maker's document window: ten line fields, their keys, the status window, the
// hand-over of menu, accelerators, palette and strip to the frame, and the commands.
#include <kvutil.h>
#include <module_protocol.h>
#include <w16/windows.h>

#include <cstdio>
#include <cstring>
#include <iterator>

#include "database_calls.h"
#include "label_exports.h"
#include "label_ids.h"
#include "label_module.h"

namespace labels {
namespace {

// The edit class's own window procedure, kept when the first field is subclassed. EDITPROC passes
// on to it what it doesn't handle itself, so it must be set before a field gets its first message
// after subclassing.
WNDPROC g_edit_proc = nullptr;
// Indexed by line number. A null slot means the line has no field at present, and makeLineControls
// creates fields only where it finds null.
HWND g_fields[kLines] = {};
HWND g_labels[kLines] = {};

// The strip items point into these buffers, so they must stay in place and be filled before the
// strip is created. A text has room for 11 characters and its terminator.
char g_edit_texts[5][12];
StripItem g_edit_items[] = {
    {0, STRIP_GAP, 0, {0, 0, 0}, 1, 4, 12, nullptr},
    {CBS_DROPDOWN | CBS_SORT | WS_VSCROLL, STRIP_COMBO, CMD_FACE_BOX, {0, 0, 0}, 1, 80, 92, nullptr},
    {0, STRIP_GAP, 0, {0, 0, 0}, 1, 4, 12, nullptr},
    {CBS_DROPDOWN | WS_VSCROLL, STRIP_COMBO, CMD_SIZE_BOX, {0, 0, 0}, 1, 28, 92, nullptr},
    {0, STRIP_GAP, 0, {0, 0, 0}, 1, 4, 12, nullptr},
    {0, STRIP_PUSH, CMD_LAYOUT, {0, 0, 0}, 1, 24, 12, g_edit_texts[0]},
    {0, STRIP_GAP, 0, {0, 0, 0}, 1, 4, 12, nullptr},
    {0, STRIP_PUSH, CMD_SET_DATABASE, {0, 0, 0}, 1, 24, 12, g_edit_texts[1]},
    {0, STRIP_GAP, 0, {0, 0, 0}, 1, 4, 12, nullptr},
    {0, STRIP_PUSH, CMD_INSERT_FIELD, {0, 0, 0}, 1, 24, 12, g_edit_texts[2]},
    {0, STRIP_GAP, 0, {0, 0, 0}, 1, 4, 12, nullptr},
    {0, STRIP_PUSH, CMD_PRINT, {0, 0, 0}, 1, 24, 12, g_edit_texts[3]},
    {0, STRIP_GAP, 0, {0, 0, 0}, 1, 4, 12, nullptr},
    {0, STRIP_PUSH, CMD_PREVIEW, {0, 0, 0}, 1, 24, 12, g_edit_texts[4]},
};
StripCreateRecord g_edit_strip = {WORD(std::size(g_edit_items)), g_edit_items, 0};
// The order must match the g_edit_texts index used by the push buttons above: layout, database,
// insert, print, preview.
constexpr UINT kEditStripTexts[5] = {IDS_STRIP_LAYOUT, IDS_STRIP_DB, IDS_STRIP_INSERT, IDS_STRIP_PRINT, IDS_STRIP_PREVIEW};
bool g_strip_texts_loaded = false;

// A template preview doesn't count as previewing here, although its view isn't kEditing either.
// Code that tests for kEditing directly therefore treats that view differently from code that
// calls this.
bool previewing() { return state().view != kEditing && state().view != kTemplatePreview; }

// Called by both activate and editStripRecord; the flag makes the second call return at once.
void loadStripTexts() {
  if (g_strip_texts_loaded) return;
  g_strip_texts_loaded = true;
  for (int k = 0; k < 5; ++k) LoadString(state().module_instance, kEditStripTexts[k], g_edit_texts[k], sizeof g_edit_texts[k]);
}

// The strip is a child of the frame, not of the document window. Its record travels as the
// creation parameter, so the picture instance has to be filled in first.
void makeEditStrip() {
  ModuleState& m = state();
  g_edit_strip.picture_instance = m.module_instance;
  m.strip = CreateWindow("buttonStrip", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m.frame_window, 0, m.frame_instance,
                         &g_edit_strip);
}

bool lineHasField(int line) { return !(state().job.envelope() && (line == 4 || line == 9)); }

// Steps round the ten lines with wrap-around, skipping those without a field. On an envelope,
// forward from 3 passes 4 and gives 5; back from 0 gives (0 + 9) % 10 = 9, which is skipped, then
// 8.
int nextLine(int line, bool back) {
  for (;;) {
    line = back ? (line + kLines - 1) % kLines : (line + 1) % kLines;
    if (lineHasField(line)) return line;
  }
}

// Brings the child controls in line with the job's mode. Captions depend on the mode, so labels
// are destroyed and rebuilt; a field that is still wanted is kept with its text. New controls have
// no size until layoutLines places them.
void makeLineControls(HWND window) {
  ModuleState& m = state();
  const HFONT font = static_cast<HFONT>(GetStockObject(SYSTEM_FIXED_FONT));
  for (int k = 0; k < kLines; ++k) {
    if (g_labels[k]) DestroyWindow(g_labels[k]);
    g_labels[k] = 0;
    // An envelope shows just two captions, beside the first line of the sender and of the
    // addressee.
    const bool labelled = !m.job.envelope() || k == 0 || k == 5;
    if (labelled) {
      const std::string name = m.job.envelope() ? text(k == 0 ? IDS_FROM : IDS_TO) : text(IDS_LINE_NUMBER_FIRST + k);
      g_labels[k] = CreateWindow("static", name.c_str(), WS_CHILD | WS_VISIBLE | SS_RIGHT, 0, 0, 0, 0, window,
                                 HMENU(IDC_LINE_LABEL), m.frame_instance, nullptr);
      if (!g_labels[k]) return;
      SendMessage(g_labels[k], WM_SETFONT, WPARAM(font), 0);
    }
  }
  for (int k = 0; k < kLines; ++k) {
    const bool wanted = lineHasField(k);
    if (!wanted && g_fields[k]) {
      // The field's text goes with it, but readJobLines skips missing fields, so the record's text
      // for this line stays.
      DestroyWindow(g_fields[k]);
      g_fields[k] = 0;
    } else if (wanted && !g_fields[k]) {
      g_fields[k] = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 0, 0, window,
                                 HMENU(IDC_LINE_FIRST + k), m.frame_instance, nullptr);
      if (!g_fields[k]) return;
      // The first replacement yields the edit class's procedure. Later fields belong to the same
      // class, so one saved pointer serves them too.
      const WNDPROC old = reinterpret_cast<WNDPROC>(
          SetWindowLongPtr(g_fields[k], GWL_WNDPROC, reinterpret_cast<LONG_PTR>(EDITPROC)));
      if (!g_edit_proc) g_edit_proc = old;
      // The same limit sizes the buffer in readJobLines, so what the user types fits there with
      // its terminator.
      SendMessage(g_fields[k], EM_LIMITTEXT, kLineChars, 0);
      SendMessage(g_fields[k], WM_SETFONT, WPARAM(font), 0);
    }
  }
}

// Centres a block 55 characters wide: label 6, gap 1, field 41, the rest free. With a window of
// 640, a frame of 4 and characters of 8 pixels, x0 is (640 - 8 - 440) / 2 = 96 and the fields
// start at 152. It relies on the sizes set by measureFont.
void layoutLines(HWND window) {
  const ModuleState& m = state();
  RECT outer;
  GetWindowRect(window, &outer);
  const int w = outer.right - outer.left;
  const int x0 = (w - 2 * GetSystemMetrics(SM_CXFRAME) - 55 * m.char_width) / 2;
  const int y0 = 2 * (m.text_height + 1);
  for (int k = 0; k < kLines; ++k) {
    // Rows are one pixel closer than they are high, so the borders of neighbouring fields overlap
    // instead of doubling.
    const int y = y0 + k * (m.row_height - 1);
    if (g_labels[k]) MoveWindow(g_labels[k], x0, y, 6 * m.char_width, m.row_height, TRUE);
    if (g_fields[k]) MoveWindow(g_fields[k], x0 + 7 * m.char_width, y, 41 * m.char_width, m.row_height, TRUE);
  }
  InvalidateRect(window, nullptr, TRUE);
  if (!IsIconic(window) && m.status) InvalidateRect(m.status, nullptr, TRUE);
}

// Hands the module's menu, accelerators and strips to the frame, or takes them back with zeros
// when the window is minimised. The palette is handed over but not withdrawn here. Nothing happens
// until the module has started.
void activate(bool minimised) {
  ModuleState& m = state();
  if (!m.started) return;
  // Menu and accelerators are posted, so the frame gets them from its queue later, while the
  // palette and strip messages below are sent and finish before this function goes on.
  PostMessage(m.frame_window, FM_SETMENU, 0, LPARAM(minimised ? 0 : m.menu));
  PostMessage(m.frame_window, FM_SETACCEL, WPARAM(minimised ? 0 : m.accelerators), 0);
  if (!minimised) SendMessage(m.frame_window, FM_SETPALETTE, WPARAM(m.palette), 0);
  // The strip is created on first need. While previewing, showPreviewStrip takes over and the
  // function ends, so the strip and status messages below aren't sent from here.
  if (!minimised && !m.strip) {
    loadStripTexts();
    if (previewing()) {
      showPreviewStrip();
      return;
    }
    makeEditStrip();
  }
  SendMessage(m.frame_window, FM_SETCONTROLSTRIP, WPARAM(minimised ? 0 : m.strip), MAKELONG(14, m.module_index));
  SendMessage(m.frame_window, FM_SETSTATUSSTRIP, WPARAM(minimised ? 0 : m.status),
              MAKELONG(m.status_height, m.module_index));
}

void enableItem(UINT command, bool on) {
  EnableMenuItem(state().menu, command, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

// EM_GETSEL packs the start into the low word and the end into the high word. Equal values, such
// as 5 and 5, mean a bare caret with nothing to cut or copy.
bool focusedSelection() {
  const HWND focus = GetFocus();
  if (!focus) return false;
  const LRESULT selection = SendMessage(focus, EM_GETSEL, 0, 0);
  return LOWORD(selection) != HIWORD(selection);
}

// Refreshes items just before their popup opens; position is the popup's index in the menu.
void initMenuPopup(HMENU popup, int position) {
  ModuleState& m = state();
  if (position == 0) enableItem(CMD_PRINT, _PRINTERSELECTED());
  // Outside editing these items are left alone, so the greying done by setViewMenuState(false)
  // stands.
  if (position == 1 && m.view == kEditing) {
    const HWND focus = GetFocus();
    enableItem(CMD_UNDO, focus && SendMessage(focus, EM_CANUNDO, 0, 0));
    enableItem(CMD_CUT, focusedSelection());
    enableItem(CMD_COPY, focusedSelection());
    enableItem(CMD_CLEAR, focusedSelection());
    enableItem(CMD_PASTE, IsClipboardFormatAvailable(CF_TEXT));
  }
  if (position == 4) {
    // The palette item is enabled and checked together, both only while the palette is visible.
    const bool visible = m.palette && _ISQBPALETTEVISIBLE(m.palette);
    EnableMenuItem(popup, CMD_FRAME_PALETTE, MF_BYCOMMAND | (visible ? MF_ENABLED : MF_GRAYED));
    CheckMenuItem(popup, CMD_FRAME_PALETTE, MF_BYCOMMAND | (visible ? MF_CHECKED : MF_UNCHECKED));
  }
}

// Closing doesn't destroy the window: the job is offered for saving, reset to defaults in the same
// mode, and the window is minimised. If the user cancels or the save fails, everything stays as it
// was.
void closeJob(HWND window) {
  ModuleState& m = state();
  if (querySaveJob(window) == -1) return;
  if (previewing()) leavePreview();
  // This must follow querySaveJob, which reads the fields; emptied earlier, they would overwrite
  // the job's text before it could be saved.
  for (HWND field : g_fields)
    if (field) SetWindowText(field, "");
  if (g_fields[0]) SetFocus(g_fields[0]);
  const int mode = m.job.mode;
  const std::string name = m.job.template_name;
  releaseMergeFields();
  setJobDefaults(m.job, mode, m.printer);
  if (mode == 1) lstrcpyn(m.job.template_name, m.envelope_name, sizeof m.job.template_name);
  m.view = kEditing;
  // The fresh defaults become the state that jobChanged compares against, so the old job no longer
  // counts as a change.
  takeCopy();
  setMergeMenuState();
  nextJobName();
  setLabelTitle(nullptr);
  ShowWindow(window, SW_MINIMIZE);
  for (HWND field : g_fields)
    if (field) ShowWindow(field, SW_SHOW);
  for (HWND label : g_labels)
    if (label) ShowWindow(label, SW_SHOW);
  setViewMenuState(true);
  // WM_SETFOCUS sends the focus here, so a restored window starts at the first line.
  m.last_edit = g_fields[0];
  (void)name;
}

// Stores the sizes layoutLines builds on, so WM_CREATE calls it before any layout. A row is one
// and a half times the text height: 15 pixels without leading give 15 * 3 / 2 = 22.
void measureFont(HWND window) {
  ModuleState& m = state();
  const HDC dc = GetDC(window);
  const HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  m.char_width = tm.tmMaxCharWidth;
  m.row_height = (tm.tmHeight + tm.tmExternalLeading) * 3 / 2;
  m.text_height = tm.tmHeight;
}

void paintWindow(HWND window) {
  ModuleState& m = state();
  if (previewing()) {
    paintPreviewWindow();
    return;
  }
  PAINTSTRUCT ps;
  // Nothing is drawn, but the pair marks the window as painted; without it WM_PAINT would keep
  // coming.
  BeginPaint(window, &ps);
  EndPaint(window, &ps);
  // The boxes get their first contents at the first paint in a non-preview view, and just once
  // from here.
  if (!m.boxes_filled) {
    m.boxes_filled = true;
    updateFontCombos();
  }
  if (m.strip) SendMessage(m.strip, WM_COMMAND, CMD_PRINT, MAKELONG(_PRINTERSELECTED() ? 1 : 0, STRIP_ENABLE));
}

// Widths of the status fields' texts in the system fixed font.
void paintStatus(HWND window) {
  ModuleState& m = state();
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(window, &ps);
  // With the frame minimised no text is drawn, yet BeginPaint and EndPaint still run to validate
  // the window.
  if (!IsIconic(m.frame_window)) {
    const HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
    SetBkMode(dc, TRANSPARENT);
    RECT client;
    GetClientRect(window, &client);
    std::string fields[4];
    const char* slash = std::strrchr(m.job.template_name, '\\');
    const std::string mode = text(m.job.envelope() ? IDS_MODE_ENVELOPE : IDS_MODE_LABEL) + ":";
    fields[0] = mode + (m.job.template_name[0] ? std::string(slash ? slash + 1 : m.job.template_name) : "        ");
    if (!m.job_name[0]) nextJobName();
    std::string base = m.job_name;
    // Cuts folder and extension from the job name: in "C:\X\ADR.LBL" the dot is at 8 and the last
    // backslash at 4, so three characters from 5 give "ADR". A name without a dot is used whole.
    if (base.find('.') != std::string::npos) {
      const size_t dot = base.rfind('.');
      const size_t cut = base.find_last_of('\\', dot);
      base = base.substr(cut == std::string::npos ? 0 : cut + 1, dot - (cut == std::string::npos ? 0 : cut + 1));
    }
    fields[1] = text(IDS_FILE_FIELD) + base;
    // The window title is refreshed from here, so repainting the status window also brings the
    // title up to date.
    setLabelTitle(base.c_str());
    fields[2] = text(IDS_DB_FIELD) + (m.job.hasSource() ? std::string(m.job.source) : text(IDS_NONE));
    fields[3] = text(IDS_MODE_FIELD) + text(m.view == kEditing ? IDS_EDIT_TEXT : IDS_PREVIEW);
    int start = 0;
    for (const std::string& f : fields) {
      TextOut(dc, start + 5, 1, f.c_str(), static_cast<int>(f.size()));
      // Text starts 5 pixels into its field and the divider stands 6 pixels after it. A first text
      // 80 wide puts the line at 91 and the next text at 96.
      const int end = start + LOWORD(GetTextExtent(dc, f.c_str(), static_cast<int>(f.size()))) + 11;
      MoveTo(dc, end, 0);
      LineTo(dc, end, client.bottom);
      start = end;
    }
    SelectObject(dc, old);
  }
  EndPaint(window, &ps);
}

}  // namespace

// Gives code outside this file the edit strip's record with texts and instance filled in. It is
// the shared static record, not a copy.
StripCreateRecord* editStripRecord() {
  loadStripTexts();
  g_edit_strip.picture_instance = state().module_instance;
  return &g_edit_strip;
}

// Null both for a number out of range and for a line without a field, so callers must test the
// result.
HWND lineField(int line) { return line >= 0 && line < kLines ? g_fields[line] : 0; }

// Copies the fields into the record. Text typed since the last call is unknown to the record until
// this runs.
void readJobLines() {
  ModuleState& m = state();
  for (int k = 0; k < kLines; ++k)
    if (g_fields[k]) {
      char line[kLineChars + 1] = {};
      GetWindowText(g_fields[k], line, sizeof line);
      // Clears the whole line first because jobChanged compares bytes. After "Anna" is replaced by
      // "Bo", a leftover "a" behind the terminator would otherwise count as a change.
      std::memset(m.job.lines[k], 0, sizeof m.job.lines[k]);
      std::memcpy(m.job.lines[k], line, std::strlen(line));
    }
}

void showJobLines() {
  for (int k = 0; k < kLines; ++k)
    if (g_fields[k]) SetWindowText(g_fields[k], state().job.lines[k]);
}

// Call this once the record is in the state that counts as unchanged; jobChanged compares with
// these bytes.
void takeCopy() { state().copy = recordBytes(state().job); }

bool jobChanged() { return recordBytes(state().job) != state().copy; }

// Returns 0 when nothing changed or the user declines saving, 1 after a save, and -1 when the user
// cancels or the save fails. Callers go on unless they get -1.
int querySaveJob(HWND owner) {
  ModuleState& m = state();
  readJobLines();
  if (!jobChanged()) return 0;
  const std::string question = text(IDS_SAVE_CHANGES) + m.job_name;
  switch (MessageBox(owner, question.c_str(), m.caption, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    // The save goes through LABELWNDPROC, which answers 1 only if commandSave succeeds.
    case IDYES: return m.window && SendMessage(m.window, WM_COMMAND, CMD_SAVE, 0) == 1 ? 1 : -1;
    case IDNO: return 0;
    default: return -1;
  }
}

// Takes a new baseline in any case, but rebuilds and places the controls only if the mode changed.
void modeStep(int old_mode) {
  ModuleState& m = state();
  takeCopy();
  if (old_mode != m.job.mode && m.window) {
    makeLineControls(m.window);
    layoutLines(m.window);
  }
}

// A null name leaves the bare module title; otherwise the name follows after " : ".
void setLabelTitle(const char* name) {
  ModuleState& m = state();
  if (!m.window) return;
  std::string title = m.title;
  if (name) title += std::string(" : ") + name;
  SetWindowText(m.window, title.c_str());
}

void repaintStatus() {
  if (state().status) InvalidateRect(state().status, nullptr, TRUE);
}

// Shows the current line's face and size in the strip's boxes. The strip is asked for the box
// windows by command, and outside editing nothing is touched.
void updateFontCombos() {
  ModuleState& m = state();
  if (!m.strip || m.view != kEditing) return;
  const HWND face = HWND(SendMessage(m.strip, WM_COMMAND, CMD_FACE_BOX, MAKELONG(0, STRIP_GETWINDOW)));
  const HWND size = HWND(SendMessage(m.strip, WM_COMMAND, CMD_SIZE_BOX, MAKELONG(0, STRIP_GETWINDOW)));
  if (face) SetWindowText(face, m.job.fonts[m.current_line].lfFaceName);
  if (size) SetWindowText(size, std::to_string(m.job.sizes[m.current_line]).c_str());
  SendMessage(m.strip, WM_COMMAND, CMD_INSERT_FIELD, MAKELONG(m.job.hasSource() ? 1 : 0, STRIP_ENABLE));
}

// Inserting a field needs some data source; criteria need one of the database type as well.
void setMergeMenuState() {
  const LabelJobRecord& j = state().job;
  enableItem(CMD_INSERT_FIELD, j.hasSource());
  enableItem(CMD_CRITERIA, j.hasSource() && j.source_type == kSourceDatabase);
}

// Editing commands and zoom commands are enabled in opposition. On the way back to editing, the
// two merge items follow the data source instead of being switched on outright.
void setViewMenuState(bool editing) {
  for (UINT c : {CMD_NEW, CMD_OPEN, CMD_CLOSE, CMD_DELETE, CMD_PREVIEW, CMD_UNDO, CMD_CUT, CMD_COPY, CMD_PASTE,
                 CMD_CLEAR, CMD_LAYOUT, CMD_CHARACTER, CMD_SET_DATABASE})
    enableItem(c, editing);
  if (editing) setMergeMenuState();
  else {
    enableItem(CMD_INSERT_FIELD, false);
    enableItem(CMD_CRITERIA, false);
  }
  for (UINT c : {CMD_ZOOM_IN, CMD_ZOOM_OUT, CMD_EDIT}) enableItem(c, !editing);
}

// Asks the clipboard, selection and printer directly, because the greying of those items is
// refreshed only when their popup opens and a command can arrive without that.
bool isCommandEnabled(UINT command) {
  const HWND focus = GetFocus();
  switch (command) {
    case CMD_PRINT: return _PRINTERSELECTED();
    case CMD_UNDO: return focus && SendMessage(focus, EM_CANUNDO, 0, 0);
    case CMD_CUT: case CMD_COPY: case CMD_CLEAR: return focusedSelection();
    case CMD_PASTE: return IsClipboardFormatAvailable(CF_TEXT);
    default: {
      const UINT menu_state = GetMenuState(state().menu, command, MF_BYCOMMAND);
      // A command without a menu item yields -1 and counts as enabled.
      return menu_state == UINT(-1) || !(menu_state & (MF_GRAYED | MF_DISABLED));
    }
  }
}

// LABELWNDPROC calls this after isCommandEnabled. The two save commands are handled there instead,
// because their result goes back to the sender.
void runCommand(UINT command, LPARAM lParam) {
  ModuleState& m = state();
  const HWND window = m.window;
  const HWND focus = GetFocus();
  switch (command) {
    case CMD_NEW:
      if (querySaveJob(window) != -1 && commandNew()) {
        showJobLines();
        m.last_edit = g_fields[0];
        m.current_line = 0;
        // The window passes the focus on to m.last_edit, so that must be set before this call.
        SetFocus(window);
        repaintStatus();
        setMergeMenuState();
      }
      break;
    case CMD_OPEN:
      if (querySaveJob(window) != -1 && commandOpen()) {
        showJobLines();
        repaintStatus();
        updateFontCombos();
        setMergeMenuState();
        m.saved = true;
      }
      break;
    case CMD_CLOSE: SendMessage(window, WM_CLOSE, 0, 0); break;
    case CMD_DELETE: commandDelete(); break;
    case CMD_PRINT: {
      readJobLines();
      bool any = false;
      for (const auto& line : m.job.lines)
        if (std::strspn(line, " ") != std::strlen(line)) any = true;
      if (!any) {
        _PRINTERROR(window, m.module_instance, m.caption, IDS_NOTHING_TO_PRINT, MB_ICONEXCLAMATION);
        break;
      }
      // Printing starts from the editing view, so a preview is left first.
      if (m.view != kEditing) runCommand(CMD_EDIT, 0);
      commandPrint();
      break;
    }
    case CMD_PREVIEW: enterPreview(); break;
    case CMD_UNDO:
      if (focus) SendMessage(focus, EM_UNDO, 0, 0);
      break;
    case CMD_CUT: case CMD_COPY: case CMD_CLEAR:
      if (focus && focusedSelection())
        SendMessage(focus, command == CMD_CUT ? WM_CUT : command == CMD_COPY ? WM_COPY : WM_CLEAR, 0, 0);
      break;
    case CMD_PASTE:
      if (focus) SendMessage(focus, WM_PASTE, 0, 0);
      break;
    case CMD_LAYOUT:
      runLabelLayoutDialog(window);
      // Sent by hand to put the focus back in the last used field and refresh the boxes after the
      // dialog.
      SendMessage(window, WM_SETFOCUS, 0, 0);
      break;
    case CMD_CHARACTER:
      if (chooseLineFont(window)) updateFontCombos();
      break;
    case CMD_SET_DATABASE:
      if (commandSetDatabase()) {
        setMergeMenuState();
        updateFontCombos();
        repaintStatus();
      }
      break;
    case CMD_INSERT_FIELD:
      if (!m.job.hasSource()) message(window, IDS_NO_DATABASE, MB_OK);
      else commandInsertField();
      break;
    case CMD_CRITERIA:
      // The database call is optional: if it is absent the command does nothing. The help context
      // is switched while it runs and then put back.
      if (!m.job.hasSource()) message(window, IDS_NO_DATABASE, MB_OK);
      else if (auto get = databaseCalls().get) {
        const DWORD saved = m.help_context;
        m.help_context = HELP_CRITERIA;
        get(window, m.job.source, &m.job.criteria);
        m.help_context = saved;
      }
      break;
    case CMD_FACE_BOX: faceBoxCommand(HWND(LOWORD(lParam)), HIWORD(lParam)); break;
    case CMD_SIZE_BOX: sizeBoxCommand(HWND(LOWORD(lParam)), HIWORD(lParam)); break;
    case CMD_ZOOM_IN: zoom(kOneLabel); break;
    case CMD_ZOOM_OUT:
      // An envelope has no page view to zoom out to.
      if (!m.job.envelope()) zoom(kPage);
      break;
    case CMD_EDIT: leavePreview(); break;
    default: break;
  }
}

}  // namespace labels

using namespace labels;

LRESULT LABELWNDPROC(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  ModuleState& m = state();
  switch (msg) {
    case WM_CREATE:
      // Measuring comes before the layout that WM_SIZE triggers, and the baseline is taken before
      // the record's lines are put into the new fields.
      m.window = window;
      measureFont(window);
      makeLineControls(window);
      takeCopy();
      m.last_edit = g_fields[0];
      m.current_line = 0;
      showJobLines();
      return 0;
    case WM_SIZE:
      // Minimising withdraws menu and strips from the frame. A size with a zero side is not laid
      // out, and DefMDIChildProc gets the message in either case because MDI needs it.
      if (wParam == SIZE_MINIMIZED) activate(true);
      else if (LOWORD(lParam) && HIWORD(lParam)) layoutLines(window);
      return DefMDIChildProc(window, msg, wParam, lParam);
    case WM_MDIACTIVATE:
      if (wParam) {
        SendMessage(m.frame_window, FM_CHILDACTIVATED, m.module_index, LPARAM(window));
        activate(IsIconic(window));
      }
      return 0;
    // Sent before an icon is opened: the menu and strips are handed over first, and the 1 allows
    // the opening.
    case WM_QUERYOPEN: activate(false); return 1;
    case WM_SETFOCUS:
      if (m.last_edit && !previewing()) SetFocus(m.last_edit);
      updateFontCombos();
      return 0;
    case WM_KILLFOCUS: updateFontCombos(); return 0;
    case WM_PAINT: paintWindow(window); return 0;
    case WM_INITMENUPOPUP: initMenuPopup(HMENU(wParam), LOWORD(lParam)); return 0;
    case WM_CTLCOLOR:
      if (HIWORD(lParam) == CTLCOLOR_STATIC) {
        SetTextColor(HDC(wParam), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(HDC(wParam), RGB(192, 192, 192));
        // The stock brush matches the text background set above and needs no deleting.
        return LRESULT(GetStockObject(LTGRAY_BRUSH));
      }
      return DefMDIChildProc(window, msg, wParam, lParam);
    case WM_COMMAND: {
      const UINT id = UINT(wParam);
      if (id >= IDC_LINE_FIRST && id < IDC_LINE_FIRST + kLines) {
        // Entering a field makes its line the current one for the font boxes; leaving it records
        // the window to which WM_SETFOCUS returns.
        if (HIWORD(lParam) == EN_SETFOCUS) {
          m.current_line = int(id - IDC_LINE_FIRST);
          updateFontCombos();
        } else if (HIWORD(lParam) == EN_KILLFOCUS) {
          m.last_edit = HWND(LOWORD(lParam));
        }
        return 0;
      }
      if (id == CMD_SAVE) return commandSave() ? 1 : 0;
      if (id == CMD_SAVE_AS) {
        if (!isCommandEnabled(id)) return 0;
        // Read before commandSaveAs so that modeStep can tell whether saving changed the mode.
        const int old_mode = m.job.mode;
        if (!commandSaveAs()) return 0;
        modeStep(old_mode);
        repaintStatus();
        return 1;
      }
      if (id >= MODULE_COMMAND_FIRST && id <= MODULE_COMMAND_LAST) {
        if (isCommandEnabled(id)) runCommand(id, lParam);
        return 0;
      }
      return DefMDIChildProc(window, msg, wParam, lParam);
    }
    // Not passed on to DefMDIChildProc, which would destroy the window.
    case WM_CLOSE: closeJob(window); return 0;
    case WM_DESTROY:
      if (m.brush) DeleteObject(m.brush);
      m.brush = 0;
      m.window = 0;
      // The children go with the window. Without clearing, a later WM_CREATE would take the stale
      // handles for live fields and create none.
      for (HWND& f : g_fields) f = 0;
      for (HWND& l : g_labels) l = 0;
      return 0;
    default: return DefMDIChildProc(window, msg, wParam, lParam);
  }
}

LRESULT EDITPROC(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int line = GetDlgCtrlID(edit) - IDC_LINE_FIRST;
  if (msg == WM_KEYDOWN && (wParam == VK_TAB || wParam == VK_RETURN || wParam == VK_UP || wParam == VK_DOWN)) {
    // Up goes back, as do Tab and Enter with Shift held; Down goes forward whatever Shift does.
    const bool back = wParam == VK_UP || ((wParam == VK_TAB || wParam == VK_RETURN) && GetKeyState(VK_SHIFT) < 0);
    if (HWND next = lineField(nextLine(line, back))) {
      SetFocus(next);
      // Selects the whole text of the new field, so typing replaces it.
      SendMessage(next, EM_SETSEL, 0, MAKELONG(0, -1));
    }
    return 0;
  }
  // The key press has already moved the focus, so its character arrives at the new field, where a
  // single-line edit would beep.
  if ((msg == WM_KEYUP || msg == WM_CHAR) && (wParam == VK_TAB || wParam == VK_RETURN || wParam == '\t' || wParam == '\r'))
    return 0;
  return CallWindowProc(g_edit_proc, edit, msg, wParam, lParam);
}

LRESULT WSTATUSPROC(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: return 0;
    case WM_PAINT: paintStatus(window); return 0;
    default: return DefWindowProc(window, msg, wParam, lParam);
  }
}
