// The spreadsheet object handler with the stand-in spreadsheet: objects made through it
// draw and measure through the stand-in's OBJDRAW and OBJQUERYBOUNDS once the frame has
// been asked for the module, and keep the default methods when there is no server.
#include <gtest/gtest.h>

#include <module_protocol.h>
#include <w16/host.h>
#include <w16/ole.h>
#include <w16/shellapi.h>
#include <w16/windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The tests put a sheet object on the clipboard, create an OLE object from it through the
// registered handler, and read one drawn pixel to learn which path drew it. The Native given here
// asks for red and the picture beside it is blue, so red means the module drew and blue means the
// default did. A window of the frame's class stands in for the running frame and records what it
// is asked. The fixture registers the handler before creating any object, and only a test that
// wants a frame calls make_frame, which must come before the object is made.
constexpr const char* kProtocol = "StdFileEditing";

void start_screen() {
  W16ScreenSettings s{640, 480, 96, 96, 0, 1};
  w16_host_start(W16_HOST_HEADLESS, &s);
}

HANDLE block_of(const std::string& s) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(s.size()));
  std::memcpy(GlobalLock(h), s.data(), s.size());
  GlobalUnlock(h);
  return h;
}

// The stand-in's Native: "KVSS", width and height in twips, a colour.
std::string sheet_native(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  std::string s = "KVSS";
  // Each size goes in as two bytes, low byte first: 1440 is 0x05A0 and becomes A0 05.
  for (int v : {width, height}) {
    s += char(v & 0xFF);
    s += char(v >> 8);
  }
  s += char(r);
  s += char(g);
  s += char(b);
  return s;
}

// A blue picture over the whole of its 1000 x 500 HIMETRIC.
HANDLE blue_picture() {
  HDC dc = CreateMetaFile(nullptr);
  SetWindowOrg(dc, 0, 0);
  SetWindowExt(dc, 10, 10);
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  SelectObject(dc, brush);
  SelectObject(dc, GetStockObject(NULL_PEN));
  // With no pen the fill stops one unit short on the right and bottom, so 11 is needed to cover
  // the extent of 10.
  Rectangle(dc, 0, 0, 11, 11);
  HMETAFILE mf = CloseMetaFile(dc);
  DeleteObject(brush);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(METAFILEPICT));
  *static_cast<METAFILEPICT*>(GlobalLock(h)) = METAFILEPICT{MM_ANISOTROPIC, 1000, 500, mf};
  GlobalUnlock(h);
  return h;
}

void put_on_clipboard(const std::string& native) {
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  SetClipboardData(RegisterClipboardFormat("Native"), block_of(native));
  // The length is given because the text holds NULs; without it the string would end after KVSS.
  // The 14 bytes are the class, an empty document name, the item and the closing NUL.
  SetClipboardData(RegisterClipboardFormat("OwnerLink"), block_of(std::string("KVSS\0\0Sheet1\0\0", 14)));
  SetClipboardData(CF_METAFILEPICT, blue_picture());
  CloseClipboard();
}

std::vector<WPARAM> g_codes;

LRESULT frame_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // The code is kept in the order received, so a test can check both what was asked and how often.
  if (m == FM_SERVERSTATE) {
    g_codes.push_back(w);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

struct Client {
  OLECLIENT base;
};
int callback(LPOLECLIENT, OLE_NOTIFICATION, LPOLEOBJECT) { return TRUE; }
OLECLIENTVTBL g_client_methods = {callback};

class SheetHandler : public testing::Test {
 protected:
  void SetUp() override {
    start_screen();
    RegSetValue(HKEY_CLASSES_ROOT, "KVSS\\protocol\\StdFileEditing\\handler", REG_SZ, "KVSSHD", 6);
    ASSERT_EQ(OleRegisterClientDoc("KvContainer", "C:\\BOOK.DOC", 0, &doc), OLE_OK);
  }
  // A frame window of the suite's class, as the running frame has.
  void make_frame() {
    WNDCLASS wc{};
    wc.lpfnWndProc = frame_proc;
    wc.lpszClassName = "KAVELDOR";
    RegisterClass(&wc);
    frame = CreateWindow("KAVELDOR", "Kaveldor", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, nullptr);
  }
  // Draws into a white 40 x 40 bitmap and returns its centre pixel. White would mean that nothing
  // was drawn; the status tells what OleDraw reported.
  COLORREF drawn(LPOLEOBJECT o, OLESTATUS* status) {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, 40, 40);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bm);
    PatBlt(dc, 0, 0, 40, 40, WHITENESS);
    RECT bounds{0, 0, 40, 40};
    *status = OleDraw(o, dc, &bounds, nullptr, 0);
    COLORREF c = GetPixel(dc, 20, 20) & 0xFFFFFF;
    // The bitmap has to leave the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    return c;
  }
  LHCLIENTDOC doc = 0;
  HWND frame = 0;
  Client client{{&g_client_methods}};
};

TEST_F(SheetHandler, ARunningFrameIsAskedForTheModuleAndObjectsDrawThroughIt) {
  make_frame();
  put_on_clipboard(sheet_native(1440, 720, 255, 0, 0));
  LPOLEOBJECT obj = nullptr;
  ASSERT_EQ(OleCreateFromClip(kProtocol, &client.base, doc, "one", &obj, olerender_draw, 0), OLE_OK);
  // Comparing the whole list also proves that the frame was asked just once.
  EXPECT_EQ(g_codes, std::vector<WPARAM>{SERVER_LOAD_SHEET});
  EXPECT_TRUE(GetModuleHandle("KVSS")) << "the handler loads the module into this process";
  OLESTATUS status;
  EXPECT_EQ(drawn(obj, &status), RGB(255, 0, 0) & 0xFFFFFF);
  EXPECT_EQ(status, OLE_OK);
  RECT r{};
  EXPECT_EQ(OleQueryBounds(obj, &r), OLE_OK);
  // 1440 twips are one inch, 2540 HIMETRIC; 720 are half of that, 1270, negative because y grows
  // upwards in HIMETRIC.
  EXPECT_EQ(r.right, 2540);
  EXPECT_EQ(r.bottom, -1270);

  // After RELOADSS the next drawing binds the module again first.
  HINSTANCE handler = GetModuleHandle("KVSSHD");
  ASSERT_TRUE(handler);
  reinterpret_cast<void (*)()>(GetProcAddress(handler, "RELOADSS"))();
  EXPECT_EQ(drawn(obj, &status), RGB(255, 0, 0) & 0xFFFFFF);
  EXPECT_EQ(OleDelete(obj), OLE_OK);

  // Native the module refuses is drawn from the picture instead, and measured by it.
  put_on_clipboard("KVSX not the form");
  ASSERT_EQ(OleCreateFromClip(kProtocol, &client.base, doc, "two", &obj, olerender_draw, 0), OLE_OK);
  EXPECT_EQ(drawn(obj, &status), RGB(0, 0, 255) & 0xFFFFFF);
  EXPECT_EQ(status, OLE_OK);
  EXPECT_EQ(OleQueryBounds(obj, &r), OLE_OK);
  // This is the width stored in the METAFILEPICT, not one derived from the Native.
  EXPECT_EQ(r.right, 1000);
  EXPECT_EQ(OleDelete(obj), OLE_OK);
  DestroyWindow(frame);
}

TEST_F(SheetHandler, WithoutFrameOrServerObjectsKeepTheDefaultMethods) {
  put_on_clipboard(sheet_native(1440, 720, 255, 0, 0));
  LPOLEOBJECT obj = nullptr;
  ASSERT_EQ(OleCreateFromClip(kProtocol, &client.base, doc, "one", &obj, olerender_draw, 0), OLE_OK);
  EXPECT_FALSE(GetModuleHandle("KVSS"));
  OLESTATUS status;
  EXPECT_EQ(drawn(obj, &status), RGB(0, 0, 255) & 0xFFFFFF) << "the default draws the picture";
  RECT r{};
  EXPECT_EQ(OleQueryBounds(obj, &r), OLE_OK);
  EXPECT_EQ(r.right, 1000);
  EXPECT_EQ(OleDelete(obj), OLE_OK);
  // A default's failure comes back as it is, with no object.
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  CloseClipboard();
  obj = nullptr;
  EXPECT_EQ(OleCreateFromClip(kProtocol, &client.base, doc, "none", &obj, olerender_draw, 0), OLE_ERROR_CLIPBOARD);
  EXPECT_EQ(obj, nullptr);
}

TEST_F(SheetHandler, AServerCommandTooLongForTheSwitchIsRefused) {
  std::string line(245, 'a');
  RegSetValue(HKEY_CLASSES_ROOT, "KVSS\\protocol\\StdFileEditing\\server", REG_SZ, line.c_str(), DWORD(line.size()));
  put_on_clipboard(sheet_native(1440, 720, 255, 0, 0));
  LPOLEOBJECT obj = nullptr;
  // The overlong command does not make the creation fail: the object still comes into being and
  // keeps the default drawing, hence the blue pixel below.
  ASSERT_EQ(OleCreateFromClip(kProtocol, &client.base, doc, "one", &obj, olerender_draw, 0), OLE_OK);
  OLESTATUS status;
  EXPECT_EQ(drawn(obj, &status), RGB(0, 0, 255) & 0xFFFFFF);
  EXPECT_FALSE(GetModuleHandle("KVSS"));
  EXPECT_EQ(OleDelete(obj), OLE_OK);
}

}  // namespace
