// The database module loaded as the frame loads it: by name, bound through _sendApp, with
// a frame window, an MDI client and the frame's Window and Help popups of the test's own.
// A stand-in "buttonStrip" class records the strip the module describes.
#include <w16/windows.h>

#include <create_qb_palette.h>
#include <kvutil.h>
#include <module_protocol.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formula/formula_strings.h"
#include "module_messages.h"
#include "module_ids.h"

using namespace kvdbmn;

namespace fs = std::filesystem;

namespace {

// An arbitrary instance handed over as the caller's. The module has to register its window classes
// under it, which the class test checks.
constexpr HINSTANCE kFrameInstance = 40;
// The number given in the init block; the module sends it back in its activation and strip
// messages so that the frame can tell who is speaking.
constexpr WORD kModuleIndex = 4;

struct FrameMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<FrameMessage> g_frame_messages;

// Records the messages from FM_CHILDACTIVATED to FM_HELP in the order they arrive and answers 0.
// The range test relies on the frame messages being numbered between those two.
LRESULT frameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m >= FM_CHILDACTIVATED && m <= FM_HELP) {
    g_frame_messages.push_back({m, wp, lp});
    return 0;
  }
  return DefWindowProc(w, m, wp, lp);
}

// What the strip stand-in was created with, and the enable commands it received.
struct StripCopy {
  // The text is copied along with the item because item.text is only a pointer into the creator's
  // memory, which need not last beyond the window's creation.
  StripItem item;
  std::string text;
};
std::vector<std::vector<StripCopy>> g_strips;
std::vector<std::pair<WORD, WORD>> g_strip_enables;  // (item, value)

// Copies the description passed as the creation parameter, with a null text stored as an empty
// one, and returns 0 so that creation goes on. Enable commands carry the item in wParam,
// STRIP_ENABLE in the high word of lParam and the value in the low word.
LRESULT stripProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_CREATE) {
    auto* record = static_cast<const StripCreateRecord*>(reinterpret_cast<CREATESTRUCT*>(lp)->lpCreateParams);
    std::vector<StripCopy> items;
    for (WORD i = 0; i < record->count; ++i)
      items.push_back({record->items[i], record->items[i].text ? record->items[i].text : ""});
    g_strips.push_back(items);
    return 0;
  }
  if (m == WM_COMMAND && HIWORD(lp) == STRIP_ENABLE) {
    g_strip_enables.push_back({WORD(wp), LOWORD(lp)});
    return 0;
  }
  return DefWindowProc(w, m, wp, lp);
}

// A plain MDI child with which the tests take the activation away from the module's window.
LRESULT otherChildProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefMDIChildProc(w, m, wp, lp); }

void registerClass(const char* name, WNDPROC procedure) {
  WNDCLASS wc{};
  wc.lpfnWndProc = procedure;
  wc.hInstance = kFrameInstance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = name;
  UnregisterClass(name, kFrameInstance);  // the library's own class, when it has one
  ASSERT_NE(RegisterClass(&wc), 0) << name;
}

// Delivers posted messages until the queue is empty. The menu and accelerators are posted to the
// frame, so tests call this before looking for them.
void pump() {
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

// The flags choose between position and command number. An item that does not exist gives an empty
// string, as the buffer starts zeroed.
std::string menuText(HMENU menu, UINT item, UINT flags) {
  char text[80] = {};
  GetMenuString(menu, item, text, sizeof text, flags);
  return text;
}

class ModuleEntry : public testing::Test {
 protected:
  // The order matters: the utility library is initialised first, then the window classes, the
  // frame and its MDI client are made and announced to it, and only then is the module loaded.
  // AM_INIT is left to the tests.
  void SetUp() override {
    util_ = LoadLibrary("KVUTIL");
    ASSERT_GE(util_, 32);
    // A program directory holding the symbol libraries, as the suite is installed.
    char folder[] = "/tmp/kvdbXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
    // KV_PROGRAM_DIR names the directory with the built libraries; without it the current
    // directory is used. Links are enough, and removing the directory later deletes the links and
    // not their targets.
    const char* from_env = std::getenv("KV_PROGRAM_DIR");
    const fs::path program = from_env ? fs::path(from_env) : fs::current_path();
    for (const char* f : {"zelsyme", "zelsymem", "zelsymb", "zelsyma"})
      fs::create_symlink(program / (std::string(f) + ".so"), dir_ / (std::string(f) + ".so"));
    // The slash at the end makes it a directory prefix: /tmp/kvdbab becomes Z:\tmp\kvdbab\.
    std::string dos = "Z:" + dir_.string() + "/";
    for (char& c : dos) c = c == '/' ? '\\' : c;
    ASSERT_TRUE(_INITUTILLIBRARY(kFrameInstance, dos.c_str(), 0x0A03, 0x0006));

    registerClass("TestFrame", frameProc);
    if (standInStrip()) registerClass("buttonStrip", stripProc);
    registerClass("OtherChild", otherChildProc);
    frame_ = CreateWindow("TestFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, 0,
                          0, kFrameInstance, nullptr);
    ASSERT_NE(frame_, 0);
    // The frame owns these two popups. The module only borrows them for its menu bar, and the
    // termination test checks that they and their items outlive that menu.
    window_popup_ = CreatePopupMenu();
    AppendMenu(window_popup_, MF_STRING, 4034, "&Tile");
    help_popup_ = CreatePopupMenu();
    AppendMenu(help_popup_, MF_STRING, 4045, "&Index");
    AppendMenu(help_popup_, MF_STRING, 4044, "&About...");
    // The MDI client lists its child windows in the Window popup, numbering them from
    // MDI_FIRST_CHILD.
    CLIENTCREATESTRUCT ccs{window_popup_, MDI_FIRST_CHILD};
    client_ = CreateWindow("MDICLIENT", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 800, 500,
                           frame_, 0, kFrameInstance, &ccs);
    ASSERT_NE(client_, 0);
    _SETUTILAPPWINDOW(frame_);
    _SETUTILMDICLIENTWINDOW(client_);

    module_ = LoadLibrary("KVDBMN");
    ASSERT_GE(module_, 32);
    send_ = reinterpret_cast<SendAppProc>(GetProcAddress(module_, SEND_APP_NAME));
    ASSERT_NE(send_, nullptr);
  }

  void TearDown() override {
    // The frame goes first, taking its child windows with it, while the module and utility code
    // behind their window procedures is still loaded. Unloading before that would leave windows
    // whose procedures are gone.
    if (frame_) DestroyWindow(frame_);
    if (module_ >= 32) FreeLibrary(module_);
    _DESTROYUTILLIBRARY(0);
    if (util_ >= 32) FreeLibrary(util_);
    fs::remove_all(dir_);
  }

  // SetUp asks this before registering the strip class; a derived fixture returns false to keep
  // the library's own.
  virtual bool standInStrip() const { return true; }

  // AM_INIT with a block filled as the frame fills it (the frame does not zero it).
  LPARAM init() {
    ModuleInit block;
    // The filler makes it visible if the module relies on a field the frame does not set, or
    // leaves the title unwritten.
    std::memset(&block, 0xA5, sizeof block);
    block.frame_window = frame_;
    block.window_popup = window_popup_;
    block.help_popup = help_popup_;
    std::strcpy(block.window_text, "&Window");
    std::strcpy(block.help_text, "&Help");
    block.module_index = kModuleIndex;
    block.printer_ic = 0;
    block.mdi_client = client_;
    std::strcpy(block.program_directory, "C:\\KAVELDOR\\");
    std::strcpy(block.data_directory, "C:\\DATA");
    block.windows_version = 0x0A03;
    block.dos_version = 0x0006;
    LPARAM r = send_(kFrameInstance, AM_INIT, 0, reinterpret_cast<LPARAM>(&block));
    // The block is local to this call, so the title is copied here, and its length is bounded by
    // the field in case no terminator was written. The module likewise cannot keep pointers into
    // the block.
    init_title_ = std::string(block.title, strnlen(block.title, sizeof block.title));
    return r;
  }

  // With started as 1 the module hands its menu, strips and palette to the frame at once; with 0
  // it holds them back until AM_STARTED. The show value travels in the high word beside the MDI
  // client: 0 normal, 1 minimised, 2 maximised.
  HWND createWindow(WPARAM started, WORD show) {
    return HWND(send_(kFrameInstance, AM_CREATEWINDOW, started, MAKELONG(client_, show)));
  }

  // The frame messages of one kind received so far.
  std::vector<FrameMessage> received(UINT message) const {
    std::vector<FrameMessage> out;
    for (const FrameMessage& m : g_frame_messages)
      if (m.message == message) out.push_back(m);
    return out;
  }

  // The menu handle is the low word of lParam in the latest FM_SETMENU. The result is 0 both when
  // none has arrived and when the module has withdrawn its menu.
  HMENU handedMenu() const {
    auto menus = received(FM_SETMENU);
    return menus.empty() ? HMENU(0) : HMENU(LOWORD(menus.back().lParam));
  }

  HINSTANCE util_ = 0, module_ = 0;
  fs::path dir_;
  HWND frame_ = 0, client_ = 0;
  HMENU window_popup_ = 0, help_popup_ = 0;
  SendAppProc send_ = nullptr;
  std::string init_title_;
};

TEST_F(ModuleEntry, InitRegistersTheClassesAndWritesTheTitle) {
  ASSERT_EQ(init(), 1);
  EXPECT_EQ(init_title_, "Database");

  struct ClassCase {
    const char* name;
    UINT style;
    bool icon;
  };
  const ClassCase classes[] = {
      {"Database", CS_HREDRAW | CS_VREDRAW, true},
      {"Wstatus", CS_HREDRAW | CS_VREDRAW, false},
      {"dbdefwin", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, false},
      {"dbreportwin", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, false},
      {"dbboguswin", CS_HREDRAW | CS_VREDRAW, false},
      {"update", CS_HREDRAW | CS_VREDRAW, false},
      {"dbviewwin", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, false},
  };
  for (const ClassCase& c : classes) {
    WNDCLASS wc{};
    // Looked up under the frame's instance, as the module registers its classes for the caller and
    // not for itself.
    ASSERT_TRUE(GetClassInfo(kFrameInstance, c.name, &wc)) << c.name;
    EXPECT_EQ(wc.style, c.style) << c.name;
    EXPECT_EQ(wc.hIcon != 0, c.icon) << c.name;
    EXPECT_EQ(wc.hInstance, kFrameInstance) << c.name;
    EXPECT_NE(wc.hCursor, 0) << c.name;
  }
  WNDCLASS bogus{};
  ASSERT_TRUE(GetClassInfo(kFrameInstance, "dbboguswin", &bogus));
  // A class background may be a system colour number plus one in place of a brush handle; the one
  // is added so that colour 0 is not taken for no brush.
  EXPECT_EQ(bogus.hbrBackground, HBRUSH(COLOR_INACTIVECAPTION + 1));

  // The status window is a visible child of the frame.
  HWND status = GetWindow(frame_, GW_CHILD);
  bool found = false;
  // The frame has other children, such as the MDI client, so the status window is picked out by
  // its class name.
  for (; status; status = GetWindow(status, GW_HWNDNEXT)) {
    char name[32] = {};
    GetClassName(status, name, sizeof name);
    if (std::strcmp(name, "Wstatus") == 0) {
      found = true;
      EXPECT_TRUE(IsWindowVisible(status));
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(ModuleEntry, InitMakesAHiddenPaletteOfTheFrame) {
  ASSERT_EQ(init(), 1);
  HWND palette = 0;
  for (HWND w = GetWindow(frame_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    char name[32] = {};
    GetClassName(w, name, sizeof name);
    if (std::strcmp(name, "quickButton") == 0) palette = w;
  }
  ASSERT_NE(palette, 0);
  EXPECT_FALSE(IsWindowVisible(palette));
  // The palette is made by AM_INIT but is offered to the frame only once a window is active, and
  // it must be that same window, not a second one.
  ASSERT_NE(createWindow(1, 0), 0);
  ASSERT_FALSE(received(FM_SETPALETTE).empty());
  EXPECT_EQ(HWND(received(FM_SETPALETTE).back().wParam), palette);

  // The buttons' names are the module's strings under their picture numbers.
  const std::pair<UINT, const char*> names[] = {
      {15000, "Cut"}, {15001, "Copy"}, {15002, "Paste"}, {15005, "Print"},
      {15006, "Printer Setup"}, {15007, "Open"}, {15008, "New"}, {15010, "Delete"},
      {15011, "Printer Orientation"}, {15014, "Go To Record"}, {15062, "Find Record"},
      {15063, "Find Next"}, {15070, "Backup"}, {15071, "Copy Record"},
      {15072, "Paste Record"}, {15073, "Define List View"}, {15074, "Grids and Rulers"},
      {15079, "Purge Database"},
  };
  for (const auto& [id, text] : names) {
    char name[40] = {};
    LoadString(module_, id, name, sizeof name);
    EXPECT_STREQ(name, text) << id;
  }
}

TEST_F(ModuleEntry, ActivationHandsTheMenuStripsAndPaletteToTheFrame) {
  ASSERT_EQ(init(), 1);
  HWND window = createWindow(1, 0);
  ASSERT_NE(window, 0);
  EXPECT_EQ(GetParent(window), client_);
  char text[40] = {};
  GetWindowText(window, text, sizeof text);
  EXPECT_STREQ(text, "Database");
  GetClassName(window, text, sizeof text);
  EXPECT_STREQ(text, "Database");
  EXPECT_EQ(HWND(SendMessage(client_, WM_MDIGETACTIVE, 0, 0)), window);

  // Sent at once: the child's activation, the palette and both strips, in that order;
  // the menu and the accelerators are posted.
  std::vector<UINT> sent;
  for (const FrameMessage& m : g_frame_messages) sent.push_back(m.message);
  const std::vector<UINT> order = {FM_CHILDACTIVATED, FM_SETPALETTE, FM_SETCONTROLSTRIP,
                                   FM_SETSTATUSSTRIP};
  EXPECT_EQ(sent, order);
  pump();
  ASSERT_EQ(received(FM_SETMENU).size(), 1u);
  ASSERT_EQ(received(FM_SETACCEL).size(), 1u);
  EXPECT_NE(received(FM_SETACCEL)[0].wParam, 0);

  const FrameMessage activated = received(FM_CHILDACTIVATED)[0];
  EXPECT_EQ(activated.wParam, kModuleIndex);
  EXPECT_EQ(HWND(LOWORD(activated.lParam)), window);
  EXPECT_NE(received(FM_SETPALETTE)[0].wParam, 0);
  const FrameMessage strip = received(FM_SETCONTROLSTRIP)[0];
  EXPECT_NE(strip.wParam, 0);
  EXPECT_EQ(LOWORD(strip.lParam), 14);
  EXPECT_EQ(HIWORD(strip.lParam), kModuleIndex);
  const FrameMessage status = received(FM_SETSTATUSSTRIP)[0];
  EXPECT_NE(status.wParam, 0);
  // The strip is 10 vertical dialog units high, a unit being an eighth of the system font's
  // height: a height of 16 gives 16 * 10 / 8 = 20 pixels.
  EXPECT_EQ(LOWORD(status.lParam), HIWORD(GetDialogBaseUnits()) * 10 / 8);
  EXPECT_EQ(HIWORD(status.lParam), kModuleIndex);

  // The menu bar: the module's popups, then the frame's Window and Help popups.
  HMENU menu = handedMenu();
  ASSERT_TRUE(IsMenu(menu));
  const char* bar[] = {"&File", "&Edit", "&Record", "&Database", "De&fine", "&Window", "&Help"};
  ASSERT_EQ(GetMenuItemCount(menu), int(std::size(bar)));
  for (UINT i = 0; i < std::size(bar); ++i) EXPECT_EQ(menuText(menu, i, MF_BYPOSITION), bar[i]);
  // The handles must be the frame's own popups and not copies, so that changes the frame makes to
  // them show in this menu as well.
  EXPECT_EQ(GetSubMenu(menu, 5), window_popup_);
  EXPECT_EQ(GetSubMenu(menu, 6), help_popup_);
  struct Item {
    UINT command;
    const char* text;
  };
  const Item items[] = {
      {7125, "&New\bCtrl+N"},          {7131, "&Close\bShift+Ctrl+F4"},
      {7165, "Cu&t \bShift+Del"},      {7170, "P&aste Record\bAlt+Enter"},
      {7209, "&Previous Record \bCtrl+PgUp"}, {7214, "Unremo&ve Records... \bCtrl+U"},
      {7254, "&Report...\bAlt+Shift+R"}, {7259, "&Create Indexes...\bAlt+Shift+I"},
      {7294, "Edit Footer F&ield...\bAlt+F3"}, {7302, "Hi&de Report Footer\bCtrl+Shift+F"},
  };
  // A lookup by command also searches the popups below the bar, so the items need no position. The
  // texts hold a backspace character before the key name, and it is part of the comparison.
  for (const Item& item : items) EXPECT_EQ(menuText(menu, item.command, MF_BYCOMMAND), item.text);

  // The control strip: 13 items with the texts cut to their buffers.
  ASSERT_EQ(g_strips.size(), 1u);
  struct StripCase {
    WORD kind, id, pictures[3], enabled;
    const char* text;
  };
  // Three shapes occur: kind 1 has neither picture nor command and is 6 wide, kind 0 has three
  // pictures, and kind 4 has a text instead. The last two are 24 wide.
  const StripCase strip_items[] = {
      {4, 7205, {0, 0, 0}, 1, "New"},          {1, 0xFFFF, {0, 0, 0}, 0, ""},
      {0, 7206, {5001, 5002, 5003}, 0, ""},    {0, 7209, {5010, 5011, 5012}, 0, ""},
      {0, 7208, {5007, 5008, 5009}, 0, ""},    {0, 7207, {5004, 5005, 5006}, 0, ""},
      {1, 0xFFFF, {0, 0, 0}, 0, ""},           {0, 7297, {5022, 5023, 5024}, 0, ""},
      {0, 7298, {5019, 5020, 5021}, 0, ""},    {1, 0xFFFF, {0, 0, 0}, 0, ""},
      {0, 7304, {5013, 5014, 5015}, 0, ""},    {0, 7257, {5016, 5017, 5018}, 0, ""},
      {4, 7305, {0, 0, 0}, 1, "Report"},
  };
  const std::vector<StripCopy>& made = g_strips[0];
  ASSERT_EQ(made.size(), std::size(strip_items));
  for (size_t i = 0; i < made.size(); ++i) {
    const StripItem& got = made[i].item;
    const StripCase& want = strip_items[i];
    EXPECT_EQ(got.style, 0u) << i;
    EXPECT_EQ(got.kind, want.kind) << i;
    EXPECT_EQ(got.id, want.id) << i;
    for (int p = 0; p < 3; ++p) EXPECT_EQ(got.picture[p], want.pictures[p]) << i;
    EXPECT_EQ(got.enabled, want.enabled) << i;
    EXPECT_EQ(got.width, want.kind == 1 ? 6 : 24) << i;
    EXPECT_EQ(got.height, 12) << i;
    EXPECT_EQ(made[i].text, want.text) << i;
  }
  // The strip buttons follow the strip-state bits, all off before a database is open.
  ASSERT_EQ(g_strip_enables.size(), 10u);
  for (const auto& [item, value] : g_strip_enables) EXPECT_EQ(value, 0) << item;
}

TEST_F(ModuleEntry, ShowStatesOfTheNewWindow) {
  ASSERT_EQ(init(), 1);
  struct Case {
    WORD show;
    bool iconic, zoomed;
  };
  const Case cases[] = {{0, false, false}, {1, true, false}, {2, false, true}};
  for (const Case& c : cases) {
    HWND window = createWindow(1, c.show);
    ASSERT_NE(window, 0) << c.show;
    EXPECT_EQ(IsIconic(window) != 0, c.iconic) << c.show;
    EXPECT_EQ(IsZoomed(window) != 0, c.zoomed) << c.show;
    // Destroyed before the next case, so that a maximised or minimised window does not affect the
    // one that follows.
    SendMessage(client_, WM_MDIDESTROY, WPARAM(window), 0);
  }
}

TEST_F(ModuleEntry, NothingIsHandedOverUntilStarted) {
  ASSERT_EQ(init(), 1);
  HWND window = createWindow(0, 0);
  ASSERT_NE(window, 0);
  pump();
  EXPECT_TRUE(received(FM_CHILDACTIVATED).empty());
  EXPECT_TRUE(received(FM_SETMENU).empty());
  EXPECT_TRUE(g_strips.empty());

  MDICREATESTRUCT other{"OtherChild", "Other", kFrameInstance, int16_t(CW_USEDEFAULT),
                        int16_t(CW_USEDEFAULT), int16_t(CW_USEDEFAULT), int16_t(CW_USEDEFAULT), 0, 0};
  // The new child takes the activation, so that activating the module's window below is a real
  // change and not a request for the window already active.
  HWND second = HWND(SendMessage(client_, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&other)));
  ASSERT_NE(second, 0);
  // AM_STARTED only lifts the hold. The hand-over comes with the next activation, which is why
  // exactly one FM_CHILDACTIVATED is expected afterwards.
  EXPECT_EQ(send_(0, AM_STARTED, 1, 0), 0);
  SendMessage(client_, WM_MDIACTIVATE, WPARAM(window), 0);
  pump();
  ASSERT_EQ(received(FM_CHILDACTIVATED).size(), 1u);
  EXPECT_TRUE(IsMenu(handedMenu()));
  EXPECT_EQ(g_strips.size(), 1u);
}

TEST_F(ModuleEntry, AReleasedStripIsMadeAgainOnActivation) {
  ASSERT_EQ(init(), 1);
  HWND window = createWindow(1, 0);
  ASSERT_NE(window, 0);
  MDICREATESTRUCT other{"OtherChild", "Other", kFrameInstance, int16_t(CW_USEDEFAULT),
                        int16_t(CW_USEDEFAULT), int16_t(CW_USEDEFAULT), int16_t(CW_USEDEFAULT), 0, 0};
  ASSERT_NE(SendMessage(client_, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&other)), 0);

  // Activated again while it still has its strip: the same strip.
  SendMessage(client_, WM_MDIACTIVATE, WPARAM(window), 0);
  EXPECT_EQ(g_strips.size(), 1u);
  const WPARAM first = received(FM_SETCONTROLSTRIP).back().wParam;

  // Tells the module that its strip is no longer its own. It has to forget the handle, since the
  // window is destroyed next and a kept handle would be handed to the frame again.
  EXPECT_EQ(send_(kFrameInstance, AM_STRIPRELEASED, 0, 0), 0);
  DestroyWindow(HWND(first));  // the frame destroys a released strip
  // Moves the activation to the other child first; otherwise the following WM_MDIACTIVATE would
  // change nothing and no strip would be asked for.
  SendMessage(client_, WM_MDINEXT, 0, 0);
  SendMessage(client_, WM_MDIACTIVATE, WPARAM(window), 0);
  EXPECT_EQ(g_strips.size(), 2u);
  EXPECT_NE(received(FM_SETCONTROLSTRIP).back().wParam, 0);
  // A nonzero handle could still be the destroyed strip, so the window itself is checked.
  EXPECT_TRUE(IsWindow(HWND(received(FM_SETCONTROLSTRIP).back().wParam)));
}

TEST_F(ModuleEntry, HelpContextsByKind) {
  ASSERT_EQ(init(), 1);
  struct Case {
    WPARAM kind;
    LPARAM context;
  };
  // Only kinds 1 and 2 have a context of their own; the others tried here share 5000.
  const Case cases[] = {{0, 5000}, {1, 5003}, {2, 5002}, {3, 5000},
                        {4, 5000}, {5, 5000}, {6, 5000}, {7, 5000}};
  for (const Case& c : cases) EXPECT_EQ(send_(0, AM_HELPCONTEXT, c.kind, 0), c.context) << c.kind;
}

TEST_F(ModuleEntry, ClosingByTheUserMinimisesAndWithdrawsTheItems) {
  ASSERT_EQ(init(), 1);
  HWND window = createWindow(1, 0);
  ASSERT_NE(window, 0);
  pump();
  // Forgets the hand-over made on creation, so that the checks below see only what closing sends.
  g_frame_messages.clear();

  // The window survives its own close request as an icon. What it had given the frame is taken
  // back through the same messages with a zero in place of the handle.
  SendMessage(window, WM_CLOSE, 0, 0);
  pump();
  ASSERT_TRUE(IsWindow(window));
  EXPECT_TRUE(IsIconic(window));
  ASSERT_FALSE(received(FM_SETMENU).empty());
  EXPECT_EQ(received(FM_SETMENU).back().lParam, 0);
  EXPECT_EQ(received(FM_SETACCEL).back().wParam, 0);
  EXPECT_EQ(received(FM_SETPALETTE).back().wParam, 0);
  EXPECT_EQ(received(FM_SETCONTROLSTRIP).back().wParam, 0);
  EXPECT_EQ(received(FM_SETSTATUSSTRIP).back().wParam, 0);

  // Opening the icon hands them over again.
  g_frame_messages.clear();
  SendMessage(client_, WM_MDIRESTORE, WPARAM(window), 0);
  pump();
  EXPECT_FALSE(IsIconic(window));
  EXPECT_TRUE(IsMenu(handedMenu()));
  ASSERT_FALSE(received(FM_SETCONTROLSTRIP).empty());
  EXPECT_NE(received(FM_SETCONTROLSTRIP).back().wParam, 0);
}

TEST_F(ModuleEntry, CloseQueryAndTerminateLeaveTheFramesPopups) {
  ASSERT_EQ(init(), 1);
  ASSERT_NE(createWindow(1, 0), 0);
  pump();
  HMENU menu = handedMenu();
  ASSERT_TRUE(IsMenu(menu));

  // The low word carries the answer, 1 meaning that the module agrees to close.
  EXPECT_EQ(LOWORD(send_(0, AM_QUERYCLOSE, 0, 0)), 1);  // no database open
  EXPECT_EQ(send_(0, AM_TERMINATE, 0, 0), 0);
  // Destroying a menu also destroys the popups attached to it, so the module has to detach the
  // frame's Window and Help popups before it destroys its own bar.
  EXPECT_FALSE(IsMenu(menu));
  ASSERT_TRUE(IsMenu(window_popup_));
  ASSERT_TRUE(IsMenu(help_popup_));
  EXPECT_EQ(menuText(window_popup_, 4034, MF_BYCOMMAND), "&Tile");
  EXPECT_EQ(GetMenuItemCount(help_popup_), 2);
  EXPECT_EQ(menuText(help_popup_, 4044, MF_BYCOMMAND), "&About...");
}

TEST_F(ModuleEntry, OpenFileNeedsAPath) {
  ASSERT_EQ(init(), 1);
  ASSERT_NE(createWindow(0, 0), 0);
  char empty[] = "";
  char path[] = "C:\\DATA\\CLIENTS.KDF";
  struct Case {
    char* path;
    LPARAM result;
  };
  // A null path and an empty one are both refused with 0. The paths are writable arrays because
  // the case holds a plain char pointer.
  const Case cases[] = {{nullptr, 0}, {empty, 0}, {path, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(send_(kFrameInstance, AM_OPENFILE, 0, reinterpret_cast<LPARAM>(c.path)), c.result);
}

std::vector<std::vector<WORD>> g_saved_windows;
// The callback passed with AM_SAVEWINDOWS. It notes its arguments for the test and returns 1.
WORD saveWindow(WORD index, HWND window, WORD number) {
  g_saved_windows.push_back({index, WORD(window), number});
  return 1;
}

TEST_F(ModuleEntry, SavesItsOneWindow) {
  ASSERT_EQ(init(), 1);
  HWND window = createWindow(1, 0);
  ASSERT_NE(window, 0);
  EXPECT_EQ(send_(0, AM_SAVEWINDOWS, kModuleIndex, reinterpret_cast<LPARAM>(&saveWindow)), 0);
  // One call is expected, carrying the index given in wParam, the module's window and the number
  // 0.
  const std::vector<std::vector<WORD>> expected = {{kModuleIndex, WORD(window), 0}};
  EXPECT_EQ(g_saved_windows, expected);

  EXPECT_EQ(send_(0, AM_FRAMESIZED, 0, 0), 0);
  EXPECT_EQ(send_(0, AM_PALETTEREFRESH, 0, 0), 0);
  EXPECT_EQ(send_(0, AM_ACTIVECHANGED, 0, 0), 0);  // not the module's business
}

TEST_F(ModuleEntry, FileInUseWithoutADatabaseIsHarmless) {
  ASSERT_EQ(init(), 1);
  char path[] = "C:\\DATA\\CLIENTS.DBF";
  // With wParam 0 the answer is 1 and with wParam 1 it is 0, although no database is open that the
  // path could be compared with.
  EXPECT_EQ(send_(kFrameInstance, FM_FILEINUSE, 0, reinterpret_cast<LPARAM>(path)), 1);
  EXPECT_EQ(send_(kFrameInstance, FM_FILEINUSE, 1, reinterpret_cast<LPARAM>(path)), 0);
}

// With the utility library's own strip class: the strip's items are the module's.
class ModuleEntryWithLibraryStrip : public ModuleEntry {
 protected:
  bool standInStrip() const override { return false; }
};

TEST_F(ModuleEntryWithLibraryStrip, TheStripShowsTheTextsAndFollowsTheStripBits) {
  ASSERT_EQ(init(), 1);
  ASSERT_NE(createWindow(1, 0), 0);
  ASSERT_FALSE(received(FM_SETCONTROLSTRIP).empty());
  HWND strip = HWND(received(FM_SETCONTROLSTRIP).back().wParam);
  ASSERT_TRUE(IsWindow(strip));
  char name[32] = {};
  GetClassName(strip, name, sizeof name);
  EXPECT_STREQ(name, "buttonStrip");
  EXPECT_EQ(GetParent(strip), frame_);
  struct Case {
    WORD id;
    const char* text;
  };
  const Case cases[] = {{7205, "New"}, {7305, "Report"}};
  for (const Case& c : cases) {
    // The strip returns the window of the item named in wParam when the high word of lParam is
    // STRIP_GETWINDOW.
    HWND control = HWND(SendMessage(strip, WM_COMMAND, c.id, MAKELONG(0, STRIP_GETWINDOW)));
    ASSERT_TRUE(IsWindow(control)) << c.id;
    char text[16] = {};
    GetWindowText(control, text, sizeof text);
    EXPECT_STREQ(text, c.text);
    EXPECT_FALSE(IsWindowEnabled(control)) << c.id;  // no database: every strip bit is off
  }
}

// The strings the database logic and the formulas use are the module's strings of the
// same numbers.
TEST_F(ModuleEntry, TheResourcesCarryTheCoreAndFormulaStrings) {
  // Reads from the loaded library's resources, to be set against the constants compiled into the
  // test. A missing string comes back empty.
  auto load = [&](UINT id) {
    char text[256] = {};
    LoadString(module_, id, text, sizeof text);
    return std::string(text);
  };
  // Keyword strings are numbered in sequence from kFirstKeywordString, so the resources and
  // kKeywordSpellings have to keep the same order: inserting a keyword in one shifts every later
  // pair.
  for (int i = 0; i < kKeywordCount; ++i)
    EXPECT_EQ(load(kFirstKeywordString + i), kKeywordSpellings[i]) << i;
  const std::pair<UINT, std::string_view> formula[] = {
      {540, kAndWord}, {541, kOrWord}, {342, kErrorNumber}, {343, kTokenError},
      {580, kTrueLetters}, {581, kFalseLetters}, {337, kIllegalQualifier},
      {348, kSaveAnyway}, {354, kSelfReference}, {355, kCircular},
  };
  for (const auto& [id, text] : formula) EXPECT_EQ(load(id), text) << id;
  const int core[] = {kStringInvalidDefinition, kStringLoadingDefinition, kStringWritingDefinition,
                      kStringNoDiskSpace, kStringCannotWrite, kStringCannotDelete,
                      kStringCannotOpen, kStringDeleteCaption, kStringRemoveCaption,
                      kStringNotCompleted, kStringNotADatabase, kStringIndexRebuilt};
  for (int id : core) {
    // Checked first because a number unknown to both sides would give two empty strings, which
    // would compare as equal.
    ASSERT_FALSE(moduleString(id).empty()) << id;
    EXPECT_EQ(load(UINT(id)), moduleString(id)) << id;
  }
  EXPECT_EQ(load(IDS_MODULE_CAPTION), "Database");
  EXPECT_NE(LoadAccelerators(module_, IDA_DATABASE), 0);
}

}  // namespace

