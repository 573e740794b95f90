// The label maker's test frame.
#include "label_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "db_context.h"
#include "db_lifecycle.h"
#include "kdf_file.h"
#include "label_exports.h"
#include "label_merge.h"
#include "record_access.h"

namespace labels_test {

namespace {

constexpr HINSTANCE kFrameInstance = 40;
LabelModule* g_fixture = nullptr;
std::map<WORD, WORD>* g_strip = nullptr;
std::vector<std::pair<UINT, WPARAM>>* g_frame_messages = nullptr;
std::vector<LPARAM>* g_help_topics = nullptr;
HWND g_shown_strip = 0;

// Handed another strip, the frame tells the module that the one it showed is released and
// destroys it unless the module keeps it.
void setControlStrip(HWND strip) {
  if (g_shown_strip && g_shown_strip != strip && IsWindow(g_shown_strip)) {
    const HWND old = g_shown_strip;
    if (LOWORD(_SENDAPP(kFrameInstance, AM_STRIPRELEASED, 0, 0)) == 0) DestroyWindow(old);
  }
  g_shown_strip = strip;
}

LRESULT frameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == FM_FILEINUSE || m == FM_HELP) {
    if (g_frame_messages) g_frame_messages->push_back({m, wp});
    if (m == FM_HELP && g_help_topics) g_help_topics->push_back(lp);
    return 0;
  }
  if (m == FM_SETCONTROLSTRIP) {
    setControlStrip(HWND(wp));
    return 0;
  }
  if (m >= FM_CHILDACTIVATED && m <= FM_HELP) return 0;
  return DefWindowProc(w, m, wp, lp);
}

// The stand-in strip: enabling is recorded; the boxes are edit fields of its own.
LRESULT stripProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND && HIWORD(lp) == STRIP_ENABLE) {
    if (g_strip) (*g_strip)[WORD(wp)] = LOWORD(lp);
    return 0;
  }
  if (m == WM_COMMAND && HIWORD(lp) == STRIP_GETWINDOW) return LRESULT(GetDlgItem(w, int(wp)));
  if (m == WM_CREATE) {
    for (int id : {CMD_FACE_BOX, CMD_SIZE_BOX})
      CreateWindow("edit", "", WS_CHILD, 0, 0, 50, 12, w, HMENU(id), kFrameInstance, nullptr);
  }
  return DefWindowProc(w, m, wp, lp);
}

void registerClass(const char* name, WNDPROC procedure) {
  WNDCLASS wc{};
  wc.lpfnWndProc = procedure;
  wc.hInstance = kFrameInstance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = name;
  UnregisterClass(name, kFrameInstance);
  RegisterClass(&wc);
}

int answer(HWND box, void*) {
  ModalScript& s = modal();
  std::string texts;
  for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT))
    if (!windowText(item).empty()) texts += (texts.empty() ? "" : "|") + windowText(item);
  s.seen.push_back(windowText(box) + ": " + texts);
  if (s.next < s.steps.size()) s.steps[s.next++](box);
  else SendMessage(box, WM_COMMAND, IDOK, 0);
  return 1;
}

}  // namespace

ModalScript& modal() {
  static ModalScript s;
  return s;
}

void click(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, id, MAKELONG(GetDlgItem(dialog, id), BN_CLICKED)); }

std::string dosPath(const std::string& host) {
  std::string out = "Z:";
  for (char c : host) out += c == '/' ? '\\' : c;
  return out;
}

std::string windowText(HWND window) {
  char buffer[512] = {};
  GetWindowText(window, buffer, sizeof buffer);
  return buffer;
}

void makeDatabase(const std::string& path, const std::vector<std::pair<std::string, int>>& people) {
  using namespace kvdbmn;
  ASSERT_EQ(initContext(), 1);
  const RECT name{100, 100, 1500, 300}, age{100, 400, 600, 600};
  ASSERT_EQ(addField(kCharacter, "NAME", "", 10, name, 0), 0);
  ASSERT_EQ(addField(kNumeric, "AGE", "", 3, age, 0), 0);
  recomputeRecordOffsets();
  DBCONTEXT& c = dbContext();
  ASSERT_EQ(createDatabase(&c, path), CreateResult::created);
  closeDatabase(&c);
  ASSERT_EQ(initContext(), 1);
  ASSERT_EQ(openDatabase(&c, path), OpenResult::opened);
  for (const auto& [who, years] : people) {
    char* record = recordBuffer(&c);
    std::memset(record, ' ', c.recordLength);
    std::memcpy(record + findFieldByName("NAME")->recordOffset, who.data(), who.size());
    const std::string number = std::to_string(years);
    std::memcpy(record + findFieldByName("AGE")->recordOffset + 3 - number.size(), number.data(), number.size());
    ASSERT_EQ(writeRecord(&c, 1), 0) << who;
  }
  closeDatabase(&c);
  discardContext();
}

std::string run(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  char buffer[4096];
  size_t n;
  while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

void LabelModule::SetUp() {
  g_fixture = this;
  g_strip = &strip_state_;
  g_frame_messages = &frame_messages_;
  g_help_topics = &help_topics_;
  g_shown_strip = 0;
  modal() = ModalScript{};
  util_ = LoadLibrary("KVUTIL");
  ASSERT_GE(util_, 32);
  char program[] = "/tmp/kvlbpXXXXXX";
  ASSERT_NE(mkdtemp(program), nullptr);
  program_ = program;
  fs::create_directory(program_ + "/data");
  data_ = program_ + "/data";
  const char* from_env = std::getenv("KV_PROGRAM_DIR");
  const fs::path bin = from_env ? fs::path(from_env) : fs::current_path();
  for (const char* f : {"zelsyme", "zelsymem", "zelsymb", "zelsyma"})
    fs::create_symlink(bin / (std::string(f) + ".so"), fs::path(program_) / (std::string(f) + ".so"));
  ASSERT_TRUE(_INITUTILLIBRARY(kFrameInstance, (dosPath(program_) + "\\").c_str(), 0x0A03, 0x0006));
  registerClass("TestFrame", frameProc);
  registerClass("buttonStrip", stripProc);
  frame_ = CreateWindow("TestFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 700, 0, 0, kFrameInstance,
                        nullptr);
  window_popup_ = CreatePopupMenu();
  AppendMenu(window_popup_, MF_STRING, 4034, "&Tile");
  help_popup_ = CreatePopupMenu();
  AppendMenu(help_popup_, MF_STRING, 4045, "&Index");
  CLIENTCREATESTRUCT ccs{window_popup_, MDI_FIRST_CHILD};
  client_ = CreateWindow("MDICLIENT", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 900, 600, frame_, 0,
                         kFrameInstance, &ccs);
  _SETUTILAPPWINDOW(frame_);
  _SETUTILMDICLIENTWINDOW(client_);
  resources_ = LoadLibrary("KVLABL");
  ASSERT_GE(resources_, 32);
  labels::state() = labels::ModuleState{};
  labels::printState() = labels::PrintState{};
  labels::state().module_instance = resources_;
  w16_host_on_modal(answer, nullptr);
}

void LabelModule::TearDown() {
  w16_host_on_modal(nullptr, nullptr);
  labels::ModuleState& m = labels::state();
  labels::releaseMergeFields();
  if (m.window) SendMessage(client_, WM_MDIDESTROY, WPARAM(m.window), 0);
  if (m.status) DestroyWindow(m.status);
  _SENDAPP(0, AM_TERMINATE, 0, 0);
  UnregisterClass("Label Maker", kFrameInstance);
  UnregisterClass("LBSTATUSWND", kFrameInstance);
  if (frame_) DestroyWindow(frame_);
  if (printer_) DeleteDC(printer_);
  _DESTROYUTILLIBRARY(0);
  if (resources_ >= 32) FreeLibrary(resources_);
  if (util_ >= 32) FreeLibrary(util_);
  std::error_code ec;
  fs::remove_all(program_, ec);
  g_strip = nullptr;
  g_frame_messages = nullptr;
  g_help_topics = nullptr;
  g_shown_strip = 0;
}

HWND LabelModule::shownStrip() const { return g_shown_strip; }

void LabelModule::usePdfPrinter() {
  setenv("HOME", data_.c_str(), 1);  // FILE: jobs go there under the job's name
  WriteProfileString("devices", "Kaveldor PDF Printer", "KVPDF,FILE:");
  WriteProfileString("windows", "device", "Kaveldor PDF Printer,KVPDF,FILE:");
  printer_ = _GETPRINTERIC();
  SetMapMode(printer_, MM_ANISOTROPIC);
  SetWindowExt(printer_, 1440, 1440);
  SetViewportExt(printer_, GetDeviceCaps(printer_, LOGPIXELSX), GetDeviceCaps(printer_, LOGPIXELSY));
}

HWND LabelModule::start() {
  ModuleInit block;
  std::memset(&block, 0, sizeof block);
  block.frame_window = frame_;
  block.window_popup = window_popup_;
  block.help_popup = help_popup_;
  std::strcpy(block.window_text, "&Window");
  std::strcpy(block.help_text, "&Help");
  block.mdi_client = client_;
  block.printer_ic = printer_;
  std::strcpy(block.program_directory, (dosPath(program_) + "\\").c_str());
  std::strcpy(block.data_directory, (dosPath(data_) + "\\").c_str());
  if (_SENDAPP(kFrameInstance, AM_INIT, 0, reinterpret_cast<LPARAM>(&block)) == 0) return 0;
  EXPECT_STREQ(block.title, "Label Maker");
  const HWND window = HWND(_SENDAPP(kFrameInstance, AM_CREATEWINDOW, 1, MAKELONG(client_, 0)));
  SendMessage(client_, WM_MDIACTIVATE, WPARAM(window), 0);
  // The frame places the status window under its client; here it gets a size of its own.
  MoveWindow(labels::state().status, 0, 600, 900, 20, TRUE);
  w16_host_pump();
  return window;
}

void LabelModule::command(UINT id) {
  SendMessage(labels::state().window, WM_COMMAND, id, 0);
  w16_host_pump();
}

void LabelModule::key(UINT vk, UINT modifiers) {
  w16_host_key(vk, modifiers);
  w16_host_pump();
}

bool LabelModule::menuEnabled(UINT id) {
  return !(GetMenuState(labels::state().menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
}

}  // namespace labels_test
