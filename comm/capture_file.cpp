// The capture file: what the screen shows, appended to a temporary file while the capture
// is on, and saved under a name the user chooses.
#include <kvutil.h>
#include <whole_file_save.h>
#include <w16/commdlg.h>
#include <w16/windows.h>

#include <cstring>
#include <vector>

#include "term_ids.h"
#include "term_module.h"

namespace kvterm {
namespace {

struct Capture {
  HFILE file = HFILE_ERROR;
  char path[160] = {};
};
Capture g_capture;

void setPauseText(UINT id) {
  char text[40];
  ModifyMenu(moduleState().menu, CMD_PAUSE_CAPTURE, MF_BYCOMMAND | MF_STRING, CMD_PAUSE_CAPTURE,
             moduleString(id, text, sizeof text));
}

void captureEnded() {
  termState().capture = 0;
  CheckMenuItem(moduleState().menu, CMD_CAPTURE, MF_BYCOMMAND | MF_UNCHECKED);
  setPauseText(IDS_PAUSE_CAPTURE);
  repaintStatus();
}

void reportWriteFailure() { _FILEWRITEERROR(moduleState().class_name); }

// The captured text under the chosen name: one rename when it can be, else a copy that
// replaces the target whole, the temporary file removed only once the copy is safe.
bool moveCapture(const char* target) {
  if (DosReplaceFile(g_capture.path, target) == 0) return true;
  const HFILE in = _lopen(g_capture.path, OF_READ);
  if (in == HFILE_ERROR) return false;
  WholeFileSave save(target);
  bool ok = save.open();
  std::vector<char> buffer(32768);
  while (ok) {
    const UINT n = _lread(in, buffer.data(), UINT(buffer.size()));
    if (n == UINT(-1)) ok = false;
    else if (n == 0) break;
    else ok = _lwrite(save.file(), buffer.data(), n) == n;
  }
  _lclose(in);
  ok = ok && save.commit();
  if (ok) DosDelete(g_capture.path);
  return ok;
}

}  // namespace

void startCapture() {
  const ModuleState& m = moduleState();
  TermState& t = termState();
  // Made by the layer with an exclusive create: never another file's name.
  if (GetTempFileName(GetTempDrive(0), "CAP", 0, g_capture.path) == 0 ||
      (g_capture.file = _lopen(g_capture.path, OF_READWRITE)) == HFILE_ERROR) {
    char text[80];
    MessageBox(m.terminal, moduleString(IDS_NO_CAPTURE_FILE, text, sizeof text), m.class_name, MB_OK);
    g_capture.file = HFILE_ERROR;
    return;
  }
  t.capture = 1;
  CheckMenuItem(m.menu, CMD_CAPTURE, MF_BYCOMMAND | MF_CHECKED);
  repaintStatus();
}

bool saveCapture(bool ending) {
  TermState& t = termState();
  if (t.capture == 0) return true;
  char file[256] = {};
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = moduleState().terminal;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = t.settings.download_directory;
  ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  const bool chosen = GetSaveFileName(&ofn) != 0;
  if (!chosen && !ending) return false;
  if (g_capture.file != HFILE_ERROR) _lclose(g_capture.file);
  g_capture.file = HFILE_ERROR;
  // A cancel at a disconnect or a transfer's start keeps the text in its closed file.
  if (chosen && !moveCapture(file)) reportWriteFailure();
  captureEnded();
  return true;
}

void captureCommand() {
  TermState& t = termState();
  if (t.transfer_state != 0) return;
  if (t.capture == 0) startCapture();
  else saveCapture(false);
}

void pauseCaptureCommand() {
  TermState& t = termState();
  if (t.transfer_state != 0 || t.capture == 0) return;
  t.capture = t.capture == 1 ? -1 : 1;
  setPauseText(t.capture == -1 ? IDS_RESUME_CAPTURE : IDS_PAUSE_CAPTURE);
}

void appendCapture(const std::string& text) {
  TermState& t = termState();
  if (t.capture != 1 || text.empty() || g_capture.file == HFILE_ERROR) return;
  if (_lwrite(g_capture.file, text.data(), UINT(text.size())) != UINT(text.size())) {
    // Nothing more is written until the user resumes; what was written stays.
    t.capture = -1;
    setPauseText(IDS_RESUME_CAPTURE);
    reportWriteFailure();
  }
}

}  // namespace kvterm
