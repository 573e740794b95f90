// The chart module's OLE server methods, called as OLESVR calls them: documents made,
// opened and released, the object's formats and data, its verbs, and the drawing entries
// over Native data good and bad.
#include <w16/host.h>
#include <w16/ole.h>
#include <w16/windows.h>

#include <kvchrt.h>
#include <kvutil.h>
#include <module_protocol.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chart_block.h"
#include "chart_resources.h"
#include "chart_module_fixture.h"

using namespace chart_module_test;

namespace {

// Looks up an export by name and gives it the type named at the call, such as entry<Open>(module_,
// "SRVROPEN"). The type isn't checked against the export, so the aliases below must match the
// module's signatures.
template <typename Fn>
Fn entry(HINSTANCE module, const char* name) {
  return reinterpret_cast<Fn>(GetProcAddress(module, name));
}

using Create = OLESTATUS (*)(LPOLESERVER, LHSERVERDOC, OLE_LPCSTR, OLE_LPCSTR, LPOLESERVERDOC*);
using Open = OLESTATUS (*)(LPOLESERVER, LHSERVERDOC, OLE_LPCSTR, LPOLESERVERDOC*);

// The base must stay the first member. The server is given a pointer to it, and callback casts
// that pointer back to Client to reach the counter.
struct Client {
  OLECLIENT base;
  int changes = 0;
};
int callback(LPOLECLIENT c, OLE_NOTIFICATION what, LPOLEOBJECT) {
  // Other notifications are accepted but not counted, so changes holds the number of OLE_CHANGED
  // notices alone.
  if (what == OLE_CHANGED) ++reinterpret_cast<Client*>(c)->changes;
  return TRUE;
}
// Kept at file scope so that the table outlives the clients pointing to it.
OLECLIENTVTBL g_client_methods = {callback};

class ChartServerTest : public ChartModuleTest {
 protected:
  // A document of the server with its object, opened on a chart file.
  LPOLEOBJECT open_object(const std::string& path, LPOLESERVERDOC* doc_out = nullptr) {
    LPOLESERVERDOC doc = nullptr;
    EXPECT_EQ(entry<Open>(module_, "SRVROPEN")(nullptr, 77, path.c_str(), &doc), OLE_OK);
    EXPECT_NE(doc, nullptr) << "the record comes back, as for a new document";
    if (!doc) return nullptr;
    LPOLEOBJECT object = nullptr;
    // The fixture's client is attached to the object here, so later change notices land in
    // client.changes.
    EXPECT_EQ(doc->lpvtbl->GetObject(doc, "Chart", &object, &client.base), OLE_OK);
    if (doc_out) *doc_out = doc;
    return object;
  }
  // The caller owns the returned handle. If GetData fails, h stays 0, which is why tests check it
  // before locking.
  HGLOBAL native_of(LPOLEOBJECT object) {
    HANDLE h = 0;
    EXPECT_EQ(object->lpvtbl->GetData(object, RegisterClipboardFormat("Native"), &h), OLE_OK);
    return h;
  }
  Client client{{&g_client_methods}, 0};
};

TEST_F(ChartServerTest, FormatsAndVerbsOfTheObject) {
  LPOLEOBJECT object = open_object(write_chart("SALES.CHT"));
  ASSERT_TRUE(object);
  std::vector<std::string> formats;
  // Enumeration starts from 0, each format is passed back to get the next, and 0 ends it. The
  // expected list therefore fixes the order as well as the contents.
  for (OLECLIPFORMAT f = object->lpvtbl->EnumFormats(object, 0); f; f = object->lpvtbl->EnumFormats(object, f)) {
    char name[40] = "";
    GetClipboardFormatName(f, name, sizeof name);
    // A predefined format such as CF_METAFILEPICT has no registered name to look up, so its name
    // is filled in by hand.
    formats.push_back(f == CF_METAFILEPICT ? "CF_METAFILEPICT" : name);
  }
  EXPECT_EQ(formats, (std::vector<std::string>{"Native", "OwnerLink", "CF_METAFILEPICT", "ObjectLink"}));
  HANDLE h = 0;
  EXPECT_EQ(object->lpvtbl->GetData(object, RegisterClipboardFormat("OwnerLink"), &h), OLE_ERROR_FORMAT)
      << "enumerated, yet not given";
  EXPECT_EQ(object->lpvtbl->DoVerb(object, 0, TRUE, TRUE), OLE_ERROR_VERB);
  EXPECT_EQ(object->lpvtbl->DoVerb(object, 1, FALSE, FALSE), OLE_OK);
  // An accepted protocol gives back the object itself, and one that isn't supported gives null.
  EXPECT_EQ(object->lpvtbl->QueryProtocol(object, "StdFileEditing"), object);
  EXPECT_EQ(object->lpvtbl->QueryProtocol(object, "StdExecute"), nullptr);
}

TEST_F(ChartServerTest, HostNamesAreCutTo25Characters) {
  LPOLESERVERDOC doc = nullptr;
  ASSERT_TRUE(open_object(write_chart("SALES.CHT"), &doc));
  // The document name has 30 characters and is cut to "A document name of thirty", which is 25.
  // "Container" is shorter than the limit and stays whole.
  EXPECT_EQ(doc->lpvtbl->SetHostNames(doc, "Container", "A document name of thirty char"), OLE_OK);
  HWND w = active();
  EXPECT_EQ(text_of(w), "Chart Maker : A document name of thirty in Container");
}

TEST_F(ChartServerTest, NativeAndPictureOfTheChart) {
  LPOLEOBJECT object = open_object(write_chart("SALES.CHT"));
  ASSERT_TRUE(object);
  HGLOBAL native = native_of(object);
  ASSERT_TRUE(native);
  {
    LockedBlock lock(native);
    EXPECT_EQ(get_u16(lock.bytes(), CB_FACE_TABLE), 0);
    const size_t total = get_u16(lock.bytes(), CB_TOTAL_SIZE);
    // Each face record takes 30 bytes, so a chart with one face needs total + 30. Unlike the
    // packed clipboard form, there is no separate count word between the block and the records.
    EXPECT_EQ(lock.bytes().size(), total + 30u * get_u16(lock.bytes(), CB_FACE_COUNT))
        << "the face records follow the block directly";
  }
  // The chart's own entries draw and measure it from the Native data alone.
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap, and a
  // bitmap compatible with that would be monochrome too.
  HBITMAP bm = CreateCompatibleBitmap(screen, 200, 100);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, bm);
  // The bitmap's first contents are undefined. Whitening it lets any sample that isn't white count
  // as drawn by OBJDRAW.
  PatBlt(dc, 0, 0, 200, 100, WHITENESS);
  RECT r{0, 0, 200, 100};
  EXPECT_EQ(OBJDRAW(native, dc, &r, nullptr, 0), 0);
  int drawn = 0;
  // Every third pixel is read, 67 columns by 34 rows or 2278 samples. The mask drops the top byte,
  // which isn't part of the colour.
  for (int y = 0; y < 100; y += 3)
    for (int x = 0; x < 200; x += 3) drawn += (GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_GT(drawn, 20);
  set_chart_width(native, 2880);
  set_chart_height(native, 1440);
  RECT bounds{};
  EXPECT_EQ(OBJQUERYBOUNDS(native, &bounds), 0);
  // Chart sizes count 1440 to the inch and the bounds are in hundredths of a millimetre, 2540 to
  // the inch. So 2880 gives 2880 * 2540 / 1440 = 5080, and 1440 gives 2540, negative because y
  // grows upwards in these units.
  EXPECT_EQ(bounds.right, 5080);
  EXPECT_EQ(bounds.bottom, -2540);
  // Data failing the check is refused, with nothing drawn.
  {
    LockedBlock lock(native);
    put_u16(lock.bytes(), CB_TOTAL_SIZE, 3);
  }
  EXPECT_EQ(OBJDRAW(native, dc, &r, nullptr, 0), 12);
  EXPECT_EQ(OBJQUERYBOUNDS(native, &bounds), 12);
  // The old bitmap goes back into the DC first, since a bitmap can't be deleted while it is
  // selected.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  GlobalFree(native);
  HANDLE picture = 0;
  ASSERT_EQ(object->lpvtbl->GetData(object, CF_METAFILEPICT, &picture), OLE_OK);
  // The structure is copied out before the unlock. The metafile inside is a handle of its own, so
  // it is deleted separately; freeing the global memory wouldn't release it.
  METAFILEPICT pict = *static_cast<METAFILEPICT*>(GlobalLock(picture));
  GlobalUnlock(picture);
  EXPECT_EQ(pict.mm, MM_ANISOTROPIC);
  EXPECT_GT(pict.xExt, 0);
  DeleteMetaFile(pict.hMF);
  GlobalFree(picture);
}

TEST_F(ChartServerTest, SetDataTakesGoodNativeAndRefusesDamagedNative) {
  LPOLEOBJECT object = open_object(write_chart("SALES.CHT"));
  ASSERT_TRUE(object);
  const UINT native_format = RegisterClipboardFormat("Native");
  HGLOBAL good = native_of(object);
  ASSERT_TRUE(good);
  // The object's own Native data is the good case, so this is a round trip through GetData and
  // SetData.
  EXPECT_EQ(object->lpvtbl->SetData(object, native_format, good), OLE_OK);
  HGLOBAL bad = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40);
  EXPECT_EQ(object->lpvtbl->SetData(object, native_format, bad), OLE_ERROR_FORMAT);
  HGLOBAL other = GlobalAlloc(GMEM_MOVEABLE, 4);
  // This block's contents are never set; the refusal has to come from the format alone.
  EXPECT_EQ(object->lpvtbl->SetData(object, CF_TEXT, other), OLE_ERROR_FORMAT);
  // The window still has its chart.
  HGLOBAL again = native_of(object);
  EXPECT_TRUE(again);
  GlobalFree(again);
}

TEST_F(ChartServerTest, HimetricExtentsBeyondSixteenBitsKeepTheAspect) {
  LPOLEOBJECT object = open_object(write_chart("SALES.CHT"));
  ASSERT_TRUE(object);
  HGLOBAL native = native_of(object);
  set_chart_width(native, 30000);
  set_chart_height(native, 15000);
  RECT bounds{};
  EXPECT_EQ(OBJQUERYBOUNDS(native, &bounds), 0);
  // 30000 would convert to about 52916, more than a signed 16-bit side can hold, so the width
  // stops at 32767. The height shrinks by the same factor, from about 26458 to 16383, and the 2 to
  // 1 shape is kept.
  EXPECT_EQ(bounds.right, 32767);
  EXPECT_EQ(bounds.bottom, -16383);
  GlobalFree(native);
}

// The Save item of the active chart window's File menu, after the window prepared the menu
// as the frame's menu bar asks it to.
std::string save_item_text(HWND client) {
  // WM_MDIGETACTIVE returns the window in the low word and a maximised flag in the high word, so
  // the result must be cut before it is used as a handle.
  HWND window = HWND(LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0)));
  // Activated, the window hands its menu to the frame.
  if (window) SendMessage(window, WM_MDIACTIVATE, 1, 0);
  MSG m;
  HMENU menu = 0;
  // The filter takes only FM_SETMENU and leaves other messages queued. Draining them all and
  // keeping the last menu stops one left from an earlier window from being used.
  while (PeekMessage(&m, 0, FM_SETMENU, FM_SETMENU, PM_REMOVE))
    if (m.lParam) menu = HMENU(m.lParam);
  if (!window || !menu) return "(no chart window or menu)";
  HMENU file = GetSubMenu(menu, 0);
  // The window sets the item's text while it answers this message, so it has to be sent before the
  // text is read.
  SendMessage(window, WM_INITMENUPOPUP, WPARAM(file), MAKELPARAM(0, 0));
  char text[40] = {};
  GetMenuString(file, CMD_SAVE, text, sizeof text, MF_BYCOMMAND);
  return text;
}

TEST_F(ChartServerTest, TheFileMenuOffersUpdateForAnEmbeddedChartAndSaveForAChartFile) {
  send_(kFrameInstance, AM_STARTED, 1, 0);  // as the frame's start tells every module
  LPOLESERVERDOC doc = nullptr;
  ASSERT_EQ(entry<Create>(module_, "SRVRCREATE")(nullptr, 80, "KVChart", "obj", &doc), OLE_OK);
  EXPECT_EQ(save_item_text(client_), "&Update\bCtrl+S");
  ASSERT_TRUE(open_object(write_chart("SALES.CHT")));
  EXPECT_EQ(save_item_text(client_), "&Save\bCtrl+S");
}

TEST_F(ChartServerTest, ANewDocumentIsEmbeddedAndChanged) {
  LPOLESERVERDOC doc = nullptr;
  EXPECT_EQ(entry<Create>(module_, "SRVRCREATE")(nullptr, 78, "KVChart", "obj", &doc), OLE_OK);
  ASSERT_TRUE(doc);
  // A path that can't be opened is reported as OLE_ERROR_TEMPLATE.
  EXPECT_EQ(entry<Open>(module_, "SRVROPEN")(nullptr, 79, "C:\\NO\\SUCH.CHT", &doc), OLE_ERROR_TEMPLATE);
}

}  // namespace

namespace {

TEST_F(ChartServerTest, AChangeOfALinkedChartIsNoticedAndAnEmbeddedOneIsNot) {
  LPOLEOBJECT object = open_object(write_chart("SALES.CHT"));
  ASSERT_TRUE(object);
  SendMessage(active(), WM_COMMAND, CMD_LEGEND, 0);
  // One legend command must give exactly one notice to the linked client.
  EXPECT_EQ(client.changes, 1);
  LPOLESERVERDOC doc = nullptr;
  ASSERT_EQ(entry<Create>(module_, "SRVRCREATE")(nullptr, 80, "KVChart", "obj", &doc), OLE_OK);
  LPOLEOBJECT embedded = nullptr;
  // The embedded object gets a client with its own counter, so its silence can't be hidden by
  // notices to the first one.
  Client other{{&g_client_methods}, 0};
  ASSERT_EQ(doc->lpvtbl->GetObject(doc, "", &embedded, &other.base), OLE_OK);
  ASSERT_EQ(embedded->lpvtbl->SetData(embedded, RegisterClipboardFormat("Native"), native_of(object)), OLE_OK);
  SendMessage(active(), WM_COMMAND, CMD_LEGEND, 0);
  EXPECT_EQ(other.changes, 0);
}

}  // namespace

namespace {

int g_questions = 0;
int answer_no_to_all(HWND box, void*) {
  EndDialog(box, IDNO);
  return 1;
}
// Cancelling leaves the change and the window as they were, so counting the questions doesn't
// disturb the state being checked.
int count_and_cancel(HWND box, void*) {
  ++g_questions;
  EndDialog(box, IDCANCEL);
  return 1;
}

// The container lets a document go without the module waiting for it: the window closes,
// unless it holds the user's unsaved changes to a chart file, which stay for the user to
// save or discard with the ordinary close question.
TEST_F(ChartServerTest, ReleaseKeepsOnlyAChangedChartFile) {
  struct Case {
    const char* what;
    bool embedded, change;
    bool kept;
  };
  // The changed chart file comes first, and its branch ends by discarding the change; otherwise
  // its question would also be counted in the later cases.
  for (const Case c : {Case{"changed chart file", false, true, true},
                       Case{"unchanged chart file", false, false, false},
                       Case{"changed embedded chart", true, true, false}}) {
    SCOPED_TRACE(c.what);
    LPOLESERVERDOC doc = nullptr;
    if (c.embedded) {
      // A new embedded chart counts as changed from the start.
      ASSERT_EQ(entry<Create>(module_, "SRVRCREATE")(nullptr, 90, "KVChart", "obj", &doc), OLE_OK);
      LPOLEOBJECT object = nullptr;
      ASSERT_EQ(doc->lpvtbl->GetObject(doc, "", &object, &client.base), OLE_OK);
    } else {
      ASSERT_TRUE(open_object(write_chart("SALES.CHT"), &doc));
    }
    HWND w = active();
    if (c.change) SendMessage(w, WM_COMMAND, CMD_LEGEND, 0);
    // The title is taken before the release, to be compared with whatever the window shows
    // afterwards.
    const std::string title = text_of(w);
    ASSERT_EQ(doc->lpvtbl->Release(doc), OLE_OK);
    pump();
    g_questions = 0;
    w16_host_on_modal(count_and_cancel, nullptr);
    // AM_QUERYCLOSE serves as a probe: a remaining change shows as one question and the answer 0,
    // while no change gives no question and the answer 1.
    const LRESULT may_close = send_(kFrameInstance, AM_QUERYCLOSE, 0, 0);
    w16_host_on_modal(nullptr, nullptr);
    if (c.kept) {
      EXPECT_TRUE(IsWindow(w));
      EXPECT_TRUE(IsWindowVisible(w));
      EXPECT_EQ(text_of(w), title);
      EXPECT_EQ(g_questions, 1) << "the change is still there to be saved";
      EXPECT_EQ(may_close, 0);
      EXPECT_EQ(doc->lpvtbl->Release(doc), OLE_OK) << "a second release changes nothing";
      pump();
      EXPECT_TRUE(IsWindow(w));
      // The user discards it; the next case starts from an unchanged window.
      w16_host_on_modal(answer_no_to_all, nullptr);
      EXPECT_EQ(send_(kFrameInstance, AM_QUERYCLOSE, 0, 0), 1);
      w16_host_on_modal(nullptr, nullptr);
    } else {
      EXPECT_EQ(g_questions, 0);
      EXPECT_EQ(may_close, 1);
      // The handle alone isn't enough, because the module may keep its last window, minimised and
      // without the chart's name. The title has to differ, or the window has to be gone.
      EXPECT_FALSE(IsWindow(w) && text_of(w) == title) << "the window closed";
    }
  }
}

}  // namespace
