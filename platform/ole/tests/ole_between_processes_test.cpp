// OLECLI in this process and OLESVR in another: a toy server of the class KvToy, started
// from the registration database as a container's first object of the class starts it,
// creates, changes, closes and ends; its objects cross as Native bytes and a picture; a
// server killed while the container waits leaves the object closed with its data.
#include <gtest/gtest.h>

#include <w16/host.h>
#include <w16/ole.h>
#include <w16/shellapi.h>
#include <w16/windows.h>

#include "shell/session.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One test binary plays both processes: SetUp registers a command line whose gtest filter runs
// only OleToyServerChild.Serves, and that child becomes the server for the container tests.
// Nothing arrives on its own in either process; serve_for has to wait on the session socket, serve
// it and pump the host. So a container call that answers OLE_WAIT_FOR_RELEASE is followed by
// serve_until, which keeps serving until TestClient has recorded the expected notification. On the
// server side the library reaches ToyServer, ToyDoc and ToyObject through method tables, and the
// document's native string is the data that crosses.
constexpr const char* kProtocol = "StdFileEditing";
constexpr const char* kClass = "KvToy";
// Verbs of the toy server beyond 1 (show): change the data and tell the container; end
// at once, as a killed server does.
constexpr UINT kVerbChange = 2;
constexpr UINT kVerbDie = 4;

void start_screen() {
  W16ScreenSettings s{640, 480, 96, 96, 0, 1};
  w16_host_start(W16_HOST_HEADLESS, &s);
}

// One turn of a process's loop. The result of poll is ignored on purpose: a readable socket only
// ends the wait early, and pending work is served and the host pumped after a timeout too.
void serve_for(int ms) {
  pollfd p{w16::session::listen_fd(), POLLIN, 0};
  poll(&p, 1, ms);
  w16::session::serve_pending();
  w16_host_pump();
}

// Takes the length from the block, not from a terminator, so bytes after a NUL are kept. The
// comparisons below need GlobalSize to give the exact size asked for: "new" must come back as 3
// bytes. The block stays the caller's.
std::string text_of(HANDLE h) {
  const char* p = static_cast<const char*>(GlobalLock(h));
  std::string s(p, GlobalSize(h));
  GlobalUnlock(h);
  return s;
}

// Adds no terminating NUL: the block is exactly as long as the string. The caller owns it.
HANDLE block_of(const std::string& s) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(s.size()));
  std::memcpy(GlobalLock(h), s.data(), s.size());
  GlobalUnlock(h);
  return h;
}

// --- the toy server (the other process) ---

struct ToyDoc;
// The library knows only the OLEOBJECT, and owner() casts its pointer back to ToyObject, so base
// must stay the first member.
struct ToyObject {
  OLEOBJECT base;
  ToyDoc* doc;
};
// base comes first for the cast in doc_of. The object is a member, not an allocation of its own,
// so it lives and dies with its document.
struct ToyDoc {
  OLESERVERDOC base;
  ToyObject object;
  LHSERVERDOC handle = 0;
  // Null until doc_get_object hands over the container's client; obj_verb tests it before calling
  // back.
  LPOLECLIENT client = nullptr;
  std::string native;
};

struct ToyServer {
  OLESERVER base;
  LHSERVER handle = 0;
  // Set by srv_release and polled by the loop in Serves, which is how the child learns that it may
  // end.
  bool released = false;
} g_server;

// Declared ahead because new_doc stores the addresses of tables that can only be filled after the
// functions they list.
extern OLESERVERDOCVTBL g_doc_methods;
extern OLEOBJECTVTBL g_object_methods;

// Each way of opening a document ends here, with a starting text that tells which way was taken:
// "new" for srv_create, "file:" or "template:" and a name for the others, empty for srv_edit. The
// handle is kept because doc_close must revoke by it. doc_release deletes the document.
ToyDoc* new_doc(LHSERVERDOC handle, const std::string& native) {
  auto* d = new ToyDoc;
  d->base.lpvtbl = &g_doc_methods;
  d->object.base.lpvtbl = &g_object_methods;
  d->object.doc = d;
  d->handle = handle;
  d->native = native;
  return d;
}

OLESTATUS srv_open(LPOLESERVER, LHSERVERDOC h, OLE_LPCSTR name, LPOLESERVERDOC* out) {
  *out = &new_doc(h, std::string("file:") + name)->base;
  return OLE_OK;
}
OLESTATUS srv_create(LPOLESERVER, LHSERVERDOC h, OLE_LPCSTR, OLE_LPCSTR, LPOLESERVERDOC* out) {
  *out = &new_doc(h, "new")->base;
  return OLE_OK;
}
OLESTATUS srv_template(LPOLESERVER, LHSERVERDOC h, OLE_LPCSTR, OLE_LPCSTR, OLE_LPCSTR t, LPOLESERVERDOC* out) {
  *out = &new_doc(h, std::string("template:") + t)->base;
  return OLE_OK;
}
OLESTATUS srv_edit(LPOLESERVER, LHSERVERDOC h, OLE_LPCSTR, OLE_LPCSTR, LPOLESERVERDOC* out) {
  *out = &new_doc(h, "")->base;
  return OLE_OK;
}
OLESTATUS srv_exit(LPOLESERVER) { return OLE_ERROR_GENERIC; }
OLESTATUS srv_release(LPOLESERVER) {
  g_server.released = true;
  return OLE_OK;
}
OLESTATUS srv_execute(LPOLESERVER, HANDLE) { return OLE_ERROR_COMMAND; }
// Filled by position. srv_exit and srv_release have the same signature, as do srv_create and
// srv_edit, so swapping them would still compile and call the wrong one.
OLESERVERVTBL g_server_methods = {srv_open, srv_create, srv_template, srv_edit, srv_exit, srv_release, srv_execute};

ToyDoc* doc_of(LPOLESERVERDOC d) { return reinterpret_cast<ToyDoc*>(d); }
OLESTATUS doc_save(LPOLESERVERDOC) { return OLE_ERROR_GENERIC; }
// OLE_WAIT_FOR_RELEASE means the revoke was accepted and finishes later, so it counts as success.
// The document is not touched after the revoke, since doc_release is what deletes it.
OLESTATUS doc_close(LPOLESERVERDOC d) {
  OLESTATUS s = OleRevokeServerDoc(doc_of(d)->handle);
  return s == OLE_WAIT_FOR_RELEASE ? OLE_OK : s;
}
OLESTATUS doc_host_names(LPOLESERVERDOC, OLE_LPCSTR, OLE_LPCSTR) { return OLE_OK; }
OLESTATUS doc_dimensions(LPOLESERVERDOC, const RECT*) { return OLE_OK; }
// The item name is ignored: a document has one object, and whichever client asked last is the one
// told of changes.
OLESTATUS doc_get_object(LPOLESERVERDOC d, OLE_LPCSTR, LPOLEOBJECT* out, LPOLECLIENT client) {
  doc_of(d)->client = client;
  *out = &doc_of(d)->object.base;
  return OLE_OK;
}
OLESTATUS doc_release(LPOLESERVERDOC d) {
  delete doc_of(d);
  return OLE_OK;
}
OLESTATUS doc_colors(LPOLESERVERDOC, LPLOGPALETTE_OLE) { return OLE_OK; }
OLESTATUS doc_execute(LPOLESERVERDOC, HANDLE) { return OLE_ERROR_COMMAND; }
// Also by position: doc_save, doc_close and doc_release share a signature, so the compiler would
// not notice a wrong order.
OLESERVERDOCVTBL g_doc_methods = {doc_save,      doc_close,   doc_host_names, doc_dimensions,
                                  doc_get_object, doc_release, doc_colors,     doc_execute};

ToyDoc* owner(LPOLEOBJECT o) { return reinterpret_cast<ToyObject*>(o)->doc; }

// A black square over the left half of a 100 x 100 picture, in 1 x 1 inch.
HANDLE toy_picture() {
  HDC dc = CreateMetaFile(nullptr);
  SetWindowOrg(dc, 0, 0);
  SetWindowExt(dc, 100, 100);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  // Rectangle leaves out its right and bottom edges, so 51 and 101 fill x 0 to 50 and y 0 to 100.
  // drawn_at relies on this: x = 20 must be black and x = 80 must stay white.
  Rectangle(dc, 0, 0, 51, 101);
  HMETAFILE mf = CloseMetaFile(dc);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(METAFILEPICT));
  // The extents are in hundredths of a millimetre, so 2540 is one inch; the container reads the
  // same number back as the object's bounds. The metafile now belongs to the block.
  auto* pict = static_cast<METAFILEPICT*>(GlobalLock(h));
  *pict = METAFILEPICT{MM_ANISOTROPIC, 2540, 2540, mf};
  GlobalUnlock(h);
  return h;
}

void* obj_protocol(LPOLEOBJECT o, OLE_LPCSTR) { return o; }
OLESTATUS obj_release(LPOLEOBJECT) { return OLE_OK; }
OLESTATUS obj_show(LPOLEOBJECT, BOOL) { return OLE_OK; }
// Verbs 0 and 1 succeed and do nothing, 2 changes the data, 4 never returns, and others such as 3
// or 9 give OLE_ERROR_VERB. Dying comes first because 4 would otherwise be refused as unknown.
OLESTATUS obj_verb(LPOLEOBJECT o, UINT verb, BOOL, BOOL) {
  ToyDoc* d = owner(o);
  if (verb == kVerbDie) _exit(0);
  if (verb == kVerbChange) {
    d->native = "changed";
    // Called from inside the verb, after native is set, so a container that asks for the data on
    // this notice gets the new text.
    if (d->client) d->client->lpvtbl->CallBack(d->client, OLE_CHANGED, o);
  }
  return verb <= kVerbChange ? OLE_OK : OLE_ERROR_VERB;
}
// Makes a fresh block on each call and gives it away. A refused format leaves *out unwritten.
OLESTATUS obj_get_data(LPOLEOBJECT o, OLECLIPFORMAT format, HANDLE* out) {
  if (format == RegisterClipboardFormat("Native")) *out = block_of(owner(o)->native);
  else if (format == CF_METAFILEPICT) *out = toy_picture();
  else return OLE_ERROR_FORMAT;
  return OLE_OK;
}
// Takes over the block, so it is freed on the refusing path as well; the bytes are copied out
// before that.
OLESTATUS obj_set_data(LPOLEOBJECT o, OLECLIPFORMAT format, HANDLE h) {
  if (format != RegisterClipboardFormat("Native")) {
    GlobalFree(h);
    return OLE_ERROR_FORMAT;
  }
  owner(o)->native = text_of(h);
  GlobalFree(h);
  return OLE_OK;
}
OLESTATUS obj_target(LPOLEOBJECT, HANDLE) { return OLE_OK; }
OLESTATUS obj_bounds(LPOLEOBJECT, const RECT*) { return OLE_OK; }
OLECLIPFORMAT obj_formats(LPOLEOBJECT, OLECLIPFORMAT) { return 0; }
OLESTATUS obj_colors(LPOLEOBJECT, LPLOGPALETTE_OLE) { return OLE_OK; }
// A server fills the first ten slots.
OLEOBJECTVTBL server_object_methods() {
  // Value-initialised, so the slots a server does not fill stay null.
  OLEOBJECTVTBL t{};
  t.QueryProtocol = obj_protocol;
  t.Release = obj_release;
  t.Show = obj_show;
  t.DoVerb = obj_verb;
  t.GetData = obj_get_data;
  t.SetData = obj_set_data;
  t.SetTargetDevice = obj_target;
  t.SetBounds = obj_bounds;
  t.EnumFormats = obj_formats;
  t.SetColorScheme = obj_colors;
  return t;
}
OLEOBJECTVTBL g_object_methods = server_object_methods();

TEST(OleToyServerChild, Serves) {
  start_screen();
  g_server.base.lpvtbl = &g_server_methods;
  // The method table is set before this call because the library may use it from registration on.
  // OLE_SERVER_MULTI lets one running server take several documents.
  ASSERT_EQ(OleRegisterServer(kClass, &g_server.base, &g_server.handle, 0, OLE_SERVER_MULTI), OLE_OK);
  // The server ends once no container holds anything of it.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!g_server.released && std::chrono::steady_clock::now() < until) serve_for(20);
  // Reached on release and also when the 60 seconds run out, so a child whose container vanished
  // does not stay for good.
  OleRevokeServer(g_server.handle);
}

// --- the container (this process) ---

struct TestClient {
  OLECLIENT base;
  std::vector<int> heard;
};

int client_callback(LPOLECLIENT c, OLE_NOTIFICATION what, LPOLEOBJECT) {
  reinterpret_cast<TestClient*>(c)->heard.push_back(what);
  return TRUE;
}
OLECLIENTVTBL g_client_methods = {client_callback};

// Looks at everything since the last clear. The tests clear before a new call, or the OLE_RELEASE
// of the creation would already satisfy the wait for the next one.
bool heard(const TestClient& c, int what) {
  return std::find(c.heard.begin(), c.heard.end(), what) != c.heard.end();
}

// The condition is tested before the deadline, so one that came true in the last turn still
// counts, and one already true returns without serving. The long default leaves time for a process
// to start.
bool serve_until(const std::function<bool()>& done, int ms = 20000) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    serve_for(20);
  }
  return true;
}

// Writing appends to bytes and reading moves at, so a stream just saved to can be loaded from
// without rewinding.
struct MemoryStream {
  OLESTREAM base;
  std::vector<uint8_t> bytes;
  size_t at = 0;
};
DWORD stream_get(LPOLESTREAM s, void* out, DWORD n) {
  auto* m = reinterpret_cast<MemoryStream*>(s);
  // Gives fewer bytes at the end, as a short count: with 5 bytes and at = 3, asking for 4 yields
  // 2. at never passes the size, so the subtraction cannot wrap.
  size_t take = std::min<size_t>(n, m->bytes.size() - m->at);
  if (take) std::memcpy(out, m->bytes.data() + m->at, take);
  m->at += take;
  return DWORD(take);
}
DWORD stream_put(LPOLESTREAM s, const void* p, DWORD n) {
  auto* m = reinterpret_cast<MemoryStream*>(s);
  m->bytes.insert(m->bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
  return n;
}
OLESTREAMVTBL g_stream_methods = {stream_get, stream_put};

std::string native_of(LPOLEOBJECT o) {
  HANDLE h = 0;
  // "(none)" keeps a failed call apart from an object whose data is empty.
  if (OleGetData(o, RegisterClipboardFormat("Native"), &h) != OLE_OK) return "(none)";
  return text_of(h);
}

// The colour at x of a 100 x 100 bitmap the object was drawn on whole.
COLORREF drawn_at(LPOLEOBJECT o, int x, OLESTATUS* status) {
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's DC: a new memory DC holds a monochrome bitmap, and one compatible with
  // that would have no colours.
  HBITMAP bm = CreateCompatibleBitmap(screen, 100, 100);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, bm);
  PatBlt(dc, 0, 0, 100, 100, WHITENESS);
  RECT bounds{0, 0, 100, 100};
  *status = OleDraw(o, dc, &bounds, nullptr, 0);
  COLORREF c = GetPixel(dc, x, 50);
  // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  return c & 0xFFFFFF;
}

class OleBetweenProcesses : public testing::Test {
 protected:
  void SetUp() override {
    start_screen();
    // The key below spells out kClass and kProtocol, and the filter names the child test; renaming
    // any of them here alone would leave OleCreate without a server.
    std::string line = std::string("w16_ole_tests --gtest_filter=OleToyServerChild.*");
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "KvToy\\protocol\\StdFileEditing\\server", REG_SZ, line.c_str(),
                          DWORD(line.size())),
              ERROR_SUCCESS);
    ASSERT_EQ(OleRegisterClientDoc("KvContainer", "C:\\BOOK.DOC", 0, &doc), OLE_OK);
    client.base.lpvtbl = &g_client_methods;
  }
  // Asks the session who offers the class, so the server's end can be seen without knowing its
  // process id.
  bool server_runs() {
    return w16::session::find_ole_publisher(1, kClass).has_value();
  }
  LHCLIENTDOC doc = 0;
  TestClient client;
};

TEST_F(OleBetweenProcesses, CreateChangeSaveAndCloseEndTheServer) {
  LPOLEOBJECT obj = nullptr;
  ASSERT_EQ(OleCreate(kProtocol, &client.base, kClass, doc, "one", &obj, olerender_draw, 0), OLE_WAIT_FOR_RELEASE);
  ASSERT_TRUE(obj);
  EXPECT_EQ(OleQueryReleaseStatus(obj), OLE_BUSY);
  HANDLE h = 0;
  // Until the release is heard the object refuses other calls instead of queueing them.
  EXPECT_EQ(OleGetData(obj, CF_METAFILEPICT, &h), OLE_BUSY) << "calls wait for the release";
  ASSERT_TRUE(serve_until([&] { return heard(client, OLE_RELEASE); }));
  EXPECT_EQ(OleQueryReleaseStatus(obj), OLE_OK);
  EXPECT_EQ(OleQueryReleaseError(obj), OLE_OK);
  // "new" shows that the server was reached through srv_create.
  EXPECT_EQ(native_of(obj), "new");
  LONG type = 0;
  EXPECT_EQ(OleQueryType(obj, &type), OLE_OK);
  EXPECT_EQ(type, OT_EMBEDDED);
  RECT bounds{};
  EXPECT_EQ(OleQueryBounds(obj, &bounds), OLE_OK);
  EXPECT_EQ(bounds.right, 2540);
  // Negative because y grows upwards in these units, so the bottom lies below zero.
  EXPECT_EQ(bounds.bottom, -2540);
  OLESTATUS status;
  EXPECT_EQ(drawn_at(obj, 20, &status), 0x000000u);
  EXPECT_EQ(status, OLE_OK);
  EXPECT_EQ(drawn_at(obj, 80, &status), 0xFFFFFFu);
  // The document still holds obj. The same call succeeds at the end, once both objects are gone.
  EXPECT_EQ(OleRevokeClientDoc(doc), OLE_ERROR_NOT_EMPTY);

  // A change in the server arrives with its data.
  client.heard.clear();
  EXPECT_EQ(OleActivate(obj, kVerbChange, TRUE, TRUE, 0, nullptr), OLE_WAIT_FOR_RELEASE);
  // Waits for both notices, in whichever order they come.
  ASSERT_TRUE(serve_until([&] { return heard(client, OLE_CHANGED) && heard(client, OLE_RELEASE); }));
  EXPECT_EQ(native_of(obj), "changed");
  client.heard.clear();
  // The server's refusal comes back from the call itself, so there is no release to wait for.
  EXPECT_EQ(OleActivate(obj, 9, TRUE, TRUE, 0, nullptr), OLE_ERROR_VERB);

  // Saved and loaded through a stream, the object keeps its data and picture.
  MemoryStream stream{{&g_stream_methods}, {}, 0};
  EXPECT_EQ(OleSaveToStream(obj, &stream.base), OLE_OK);
  LPOLEOBJECT loaded = nullptr;
  EXPECT_EQ(OleLoadFromStream(&stream.base, kProtocol, &client.base, doc, "two", &loaded), OLE_OK);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(native_of(loaded), "changed");
  EXPECT_EQ(drawn_at(loaded, 20, &status), 0x000000u);
  EXPECT_EQ(OleDelete(loaded), OLE_OK);

  // Closing revokes the server's document; the server, held by nothing, ends.
  EXPECT_EQ(OleClose(obj), OLE_WAIT_FOR_RELEASE);
  ASSERT_TRUE(serve_until([&] { return heard(client, OLE_CLOSED) && heard(client, OLE_RELEASE); }));
  ASSERT_TRUE(serve_until([&] { return !server_runs(); })) << "the server did not end";
  EXPECT_EQ(native_of(obj), "changed") << "a closed object keeps its data";
  EXPECT_EQ(OleRelease(obj), OLE_OK);
  EXPECT_EQ(OleRevokeClientDoc(doc), OLE_OK);
}

TEST_F(OleBetweenProcesses, AServerKilledMidCallLeavesTheObjectClosedWithItsData) {
  LPOLEOBJECT obj = nullptr;
  ASSERT_EQ(OleCreate(kProtocol, &client.base, kClass, doc, "one", &obj, olerender_draw, 0), OLE_WAIT_FOR_RELEASE);
  ASSERT_TRUE(serve_until([&] { return heard(client, OLE_RELEASE); }));
  client.heard.clear();
  // The server exits before answering, so the call fails by itself; OLE_CLOSED is then awaited
  // separately. With that process gone, "new" can only come from the container's own copy.
  EXPECT_EQ(OleActivate(obj, kVerbDie, TRUE, TRUE, 0, nullptr), OLE_ERROR_COMM);
  ASSERT_TRUE(serve_until([&] { return heard(client, OLE_CLOSED); }));
  EXPECT_EQ(native_of(obj), "new");
  EXPECT_EQ(OleDelete(obj), OLE_OK);
}

TEST_F(OleBetweenProcesses, StatusesWithoutAServer) {
  LPOLEOBJECT obj = nullptr;
  EXPECT_EQ(OleCreate("Other", &client.base, kClass, doc, "x", &obj, olerender_draw, 0), OLE_ERROR_PROTOCOL);
  EXPECT_EQ(OleCreate(kProtocol, &client.base, "NoSuchClass", doc, "x", &obj, olerender_draw, 0), OLE_ERROR_LAUNCH);
  EXPECT_EQ(obj, nullptr);
  // No client document was registered under this handle.
  EXPECT_EQ(OleCreate(kProtocol, &client.base, kClass, doc + 100, "x", &obj, olerender_draw, 0), OLE_ERROR_HANDLE);
  EXPECT_EQ(OleCreate(kProtocol, &client.base, kClass, doc, "x", &obj, 7, 0), OLE_ERROR_OPTION);
  // A command line that does not fit with " -Embedding" is refused, not cut.
  std::string long_line(250, 'a');
  RegSetValue(HKEY_CLASSES_ROOT, "KvLong\\protocol\\StdFileEditing\\server", REG_SZ, long_line.c_str(),
              DWORD(long_line.size()));
  // 250 characters and the 11 of " -Embedding" make 261.
  EXPECT_EQ(OleCreate(kProtocol, &client.base, "KvLong", doc, "x", &obj, olerender_draw, 0), OLE_ERROR_LAUNCH);
  OLEOBJECT stranger{};
  EXPECT_EQ(OleDraw(&stranger, 0, nullptr, nullptr, 0), OLE_ERROR_OBJECT);
  MemoryStream empty{{&g_stream_methods}, {}, 0};
  // stream_get returns 0 at once, so even the start of a record is lacking.
  EXPECT_EQ(OleLoadFromStream(&empty.base, kProtocol, &client.base, doc, "x", &obj), OLE_ERROR_STREAM);
}

}  // namespace
