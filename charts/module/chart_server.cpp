// The chart module as the OLE 1.0 server of the class KVChart: the server, document and
// object methods registered with OLESVR, the data the objects give (Native, the metafile
// picture, the links), and the revoking of documents and of the server with its wait.
//
// Every chart window may be one server document: its record lives here, keyed by the
// window's document, and goes with the window.
#include "chart_app.h"
#include "chart_block.h"
#include "chart_check.h"
#include "chart_file.h"
#include "chart_module.h"
#include "chart_object.h"
#include "chart_resources.h"
#include "chart_server.h"
#include "server_document_calls.h"

#include <kvutil.h>
#include <module_protocol.h>
#include <w16/ole.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvchrt {

namespace {

struct ServerDocument;

struct ServerObject {
  OLEOBJECT base;
  ServerDocument* record = nullptr;
};

// One chart window as a server document, in the order the server keeps it.
struct ServerDocument {
  OLESERVERDOC base;
  LHSERVERDOC handle = 0;
  ServerObject object;
  LPOLECLIENT client = nullptr;
  bool waiting = false;
  ChartDocument* document = nullptr;
};

OLESERVERDOCVTBL& document_methods();

struct ServerState {
  OLESERVER base{};
  LHSERVER handle = 0;
  OLEOBJECTVTBL object_methods{};
  std::map<ChartDocument*, std::unique_ptr<ServerDocument>> records;
  UINT native = 0, owner_link = 0, object_link = 0;
};

ServerState& server() {
  static ServerState s;
  return s;
}

ServerDocument* record_of(ChartDocument& d) {
  auto it = server().records.find(&d);
  return it == server().records.end() ? nullptr : it->second.get();
}

ServerDocument* record_of(LPOLESERVERDOC doc) { return reinterpret_cast<ServerDocument*>(doc); }
// Found among the live records without reading the object: a container may still hold an
// object whose window has gone.
ServerDocument* record_of(LPOLEOBJECT object) {
  for (auto& [d, r] : server().records)
    if (&r->object.base == object) return r.get();
  return nullptr;
}

bool live(const ServerDocument* r) {
  for (auto& [d, rec] : server().records)
    if (rec.get() == r) return true;
  return false;
}

void tell_frame(WPARAM code) { SendMessage(chart_app().frame_window, FM_SERVERSTATE, code, 0); }

void size_window_to_himetric(ChartDocument& d, long width, long height);

// The window becomes a server document (or stays one).
ServerDocument& attach(ChartDocument& d) {
  std::unique_ptr<ServerDocument>& slot = server().records[&d];
  if (!slot) slot = std::make_unique<ServerDocument>();
  ServerDocument& r = *slot;
  r.base.lpvtbl = &document_methods();
  r.object.base.lpvtbl = &server().object_methods;
  r.object.record = &r;
  r.document = &d;
  tell_frame(SERVER_CHART_DOCUMENT);
  return r;
}

// A window for a new server document: the empty current window, else a new one. The
// module counts as started from here, so the window's activation reaches the frame (a
// module loaded for a container misses the frame's start-up broadcast); the frame stays
// in its embedding state, which lets it end once the container is done.
ChartDocument* window_for_document() {
  ChartApp& app = chart_app();
  app.started = true;
  ChartDocument* d = app.current;
  if (d && !d->own.block && !d->changed && !record_of(*d)) {
    ShowWindow(d->window, SW_SHOWNORMAL);
    return d;
  }
  HWND window = create_chart_window(app.mdi_client, 0);
  if (window && !d) SendMessage(app.frame_window, FM_DROPSTUB, 1, 0);
  return window ? document_of(window) : nullptr;
}

void close_server_window(ChartDocument& d) {
  d.changed = false;
  if (ServerDocument* r = record_of(d)) r->handle = 0;
  PostMessage(d.window, WM_CLOSE, 0, 0);
}

// A chart file's window the user changed and has not saved: its changes exist nowhere else.
// (An embedded chart's changes went to its container with each Update.)
bool holds_user_changes(const ChartDocument& d) { return d.changed && !d.embedded; }

// The user's unsaved work outlives the container that let it go: the frame, shown, stops
// being a server that ends with its last container, and ends when the user closes it,
// with the save question.
void keep_for_the_user(ChartDocument& d) {
  ChartApp& app = chart_app();
  SendMessage(app.frame_window, FM_LEAVEEMBEDDING, 0, 0);
  if (!IsWindowVisible(app.frame_window)) ShowWindow(app.frame_window, SW_SHOW);
  if (!IsWindowVisible(d.window)) ShowWindow(d.window, SW_SHOWNORMAL);
}

void show_ole_error(ChartDocument& d) {
  char text[80] = {};
  LoadString(chart_app().module_instance, IDS_OLE_ERROR, text, sizeof text);
  MessageBox(d.window, text, chart_app().caption, MB_OK | MB_ICONEXCLAMATION);
}

// Native: the whole block (layout included) with the face-table handle 0 and the face
// count at 74, followed directly by that many face records.
HGLOBAL build_native(ChartDocument& d) {
  if (!d.own.block) return 0;
  LockedBlock lock(d.own.block);
  if (!lock) return 0;
  const std::span<const uint8_t> b = lock.bytes();
  const size_t total = std::min<size_t>(get_u16(b, CB_TOTAL_SIZE), b.size());
  const size_t faces = d.faces ? size_t(std::max<int>(d.face_count, 0)) : 0;
  HGLOBAL native = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, DWORD(total + kFaceRecordSize * faces));
  if (!native) return 0;
  LockedBlock out(native);
  std::memcpy(out.bytes().data(), b.data(), total);
  put_u16(out.bytes(), CB_FACE_TABLE, 0);
  put_u16(out.bytes(), CB_FACE_COUNT, uint16_t(faces));
  if (faces) _GETFACENAMES(d.faces, int(faces), out.bytes().data() + total);
  return native;
}

HGLOBAL link_block(ChartDocument& d) {
  std::string text = std::string("KVChart") + '\0' + d.own.path + '\0' + "Chart" + '\0' + '\0';
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, DWORD(text.size()));
  if (!h) return 0;
  LockedBlock out(h);
  std::memcpy(out.bytes().data(), text.data(), text.size());
  return h;
}

OLESTATUS revoke_document(ChartDocument& d, bool wait);

// --- the server methods ---

}  // namespace

// HIMETRIC extents of a chart of width x height twips, scaled down together when the larger
// passes a 16-bit rectangle.
void himetric_extents(long width, long height, long& x, long& y) {
  x = width * 2540 / 1440;
  y = height * 2540 / 1440;
  const long larger = std::max(x, y);
  if (larger > 32767) {
    x = x * 32767 / larger;
    y = y * 32767 / larger;
  }
}

// The picture: a memory metafile of the chart painted in twips, measured on the printer
// information context, in an anisotropic METAFILEPICT of HIMETRIC extents.
HGLOBAL build_picture(ChartDocument& d) {
  if (!d.own.block) return 0;
  ChartModule& m = chart_module();
  int width, height;
  {
    LockedBlock lock(d.own.block);
    if (!lock) return 0;
    put_u16(lock.bytes(), CB_FACE_TABLE, uint16_t(d.faces));
    put_u16(lock.bytes(), CB_FACE_COUNT, uint16_t(d.face_count));
    width = get_i16(lock.bytes(), CB_WIDTH);
    height = get_i16(lock.bytes(), CB_HEIGHT);
  }
  HDC meta = CreateMetaFile(nullptr);
  if (!meta) return 0;
  SetWindowOrg(meta, 0, 0);
  SetWindowExt(meta, width, height);
  SetTextAlign(meta, TA_BASELINE);
  HDC reference = m.printer;
  int saved = reference ? SaveDC(reference) : 0;
  if (reference) {
    SetMapMode(reference, MM_ANISOTROPIC);
    SetWindowExt(reference, 1440, 1440);
    SetViewportExt(reference, GetDeviceCaps(reference, LOGPIXELSX), GetDeviceCaps(reference, LOGPIXELSY));
  }
  const bool was = m.metafile;
  m.metafile = true;
  _UTSETMETAFILE(TRUE, reference);
  SendMessage(chart_app().frame_window, FM_DRAWCHART, WPARAM(d.own.block), MAKELPARAM(meta, 0));
  m.metafile = was;
  _UTSETMETAFILE(FALSE, 0);
  if (reference) RestoreDC(reference, saved);
  HMETAFILE mf = CloseMetaFile(meta);
  if (!mf) return 0;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, sizeof(METAFILEPICT));
  auto* pict = h ? static_cast<METAFILEPICT*>(GlobalLock(h)) : nullptr;
  if (!pict) {
    DeleteMetaFile(mf);
    if (h) GlobalFree(h);
    return 0;
  }
  long x, y;
  himetric_extents(width, height, x, y);
  *pict = METAFILEPICT{MM_ANISOTROPIC, int16_t(x), int16_t(y), mf};
  GlobalUnlock(h);
  return h;
}

namespace {

OLESTATUS new_document(LHSERVERDOC handle, LPOLESERVERDOC* out, bool embedded, const char* file,
                       OLESTATUS file_error) {
  if (!out) return OLE_ERROR_GENERIC;
  // A file that is not a chart is refused here, with no message over a hidden server.
  if (file && !is_chart_file(file)) return file_error;
  ChartDocument* d = window_for_document();
  if (!d) return OLE_ERROR_MEMORY;
  if (file && !open_chart_into(*d, file)) return file_error;
  ServerDocument& r = attach(*d);
  d->embedded = embedded;
  r.handle = handle;
  *out = &r.base;
  return OLE_OK;
}

}  // namespace

}  // namespace kvchrt

using namespace kvchrt;

extern "C" {

W16EXPORT OLESTATUS SRVROPEN(LPOLESERVER, LHSERVERDOC handle, OLE_LPCSTR name, LPOLESERVERDOC* out) {
  if (!name || lstrlen(name) >= int(sizeof(ChartReference::path))) return OLE_ERROR_TEMPLATE;
  OLESTATUS s = new_document(handle, out, false, name, OLE_ERROR_TEMPLATE);
  if (s == OLE_OK) set_window_text(*record_of(*out)->document);
  return s;
}

W16EXPORT OLESTATUS SRVRCREATE(LPOLESERVER, LHSERVERDOC handle, OLE_LPCSTR, OLE_LPCSTR, LPOLESERVERDOC* out) {
  OLESTATUS s = new_document(handle, out, true, nullptr, OLE_OK);
  if (s == OLE_OK) record_of(*out)->document->changed = true;
  return s;
}

W16EXPORT OLESTATUS SRVRCREATEFROMTEMPLATE(LPOLESERVER, LHSERVERDOC handle, OLE_LPCSTR, OLE_LPCSTR,
                                           OLE_LPCSTR template_name, LPOLESERVERDOC* out) {
  if (!template_name || lstrlen(template_name) >= int(sizeof(ChartReference::path))) return OLE_ERROR_TEMPLATE;
  OLESTATUS s = new_document(handle, out, true, template_name, OLE_ERROR_TEMPLATE);
  if (s == OLE_OK) {
    ChartDocument& d = *record_of(*out)->document;
    d.changed = false;
    size_window_to_chart(d);
  }
  return s;
}

W16EXPORT OLESTATUS SRVREDIT(LPOLESERVER, LHSERVERDOC handle, OLE_LPCSTR, OLE_LPCSTR, LPOLESERVERDOC* out) {
  OLESTATUS s = new_document(handle, out, true, nullptr, OLE_OK);
  if (s == OLE_OK) record_of(*out)->document->changed = true;
  return s;
}

W16EXPORT OLESTATUS SRVREXIT(LPOLESERVER) { return OLE_ERROR_GENERIC; }

W16EXPORT OLESTATUS SRVRRELEASE(LPOLESERVER) {
  for (ChartDocument* d : chart_app().documents)
    if (d && holds_user_changes(*d)) keep_for_the_user(*d);
  tell_frame(SERVER_CHART_RELEASED);
  return OLE_OK;
}

W16EXPORT OLESTATUS SRVREXECUTE(LPOLESERVER, HANDLE) { return OLE_ERROR_COMMAND; }

// --- the document methods ---

W16EXPORT OLESTATUS DOCSAVE(LPOLESERVERDOC) { return OLE_ERROR_NOT_LINK; }

W16EXPORT OLESTATUS DOCCLOSE(LPOLESERVERDOC doc) {
  ServerDocument* r = record_of(doc);
  if (!live(r)) return OLE_ERROR_GENERIC;
  OLESTATUS s = revoke_document(*r->document, false);
  return s == OLE_WAIT_FOR_RELEASE ? OLE_OK : s;
}

W16EXPORT OLESTATUS DOCSETHOSTNAMES(LPOLESERVERDOC doc, OLE_LPCSTR client, OLE_LPCSTR name) {
  ServerDocument* r = record_of(doc);
  if (!live(r)) return OLE_ERROR_GENERIC;
  ChartDocument& d = *r->document;
  std::snprintf(d.own.name, sizeof d.own.name, "%.25s in %.25s", name ? name : "", client ? client : "");
  set_window_text(d);
  return OLE_OK;
}

W16EXPORT OLESTATUS DOCSETDOCDIMENSIONS(LPOLESERVERDOC doc, const RECT* rect) {
  ServerDocument* r = record_of(doc);
  if (!live(r) || !rect) return OLE_ERROR_GENERIC;
  size_window_to_himetric(*r->document, rect->right - rect->left, rect->top - rect->bottom);
  return OLE_OK;
}

W16EXPORT OLESTATUS DOCGETOBJECT(LPOLESERVERDOC doc, OLE_LPCSTR, LPOLEOBJECT* out, LPOLECLIENT client) {
  ServerDocument* r = record_of(doc);
  if (!live(r) || !out) return OLE_ERROR_GENERIC;
  r->client = client;
  *out = &r->object.base;
  return OLE_OK;
}

W16EXPORT OLESTATUS DOCRELEASE(LPOLESERVERDOC doc) {
  ServerDocument* r = record_of(doc);
  if (!live(r)) return OLE_ERROR_GENERIC;
  r->client = nullptr;
  r->handle = 0;
  if (r->waiting)
    r->waiting = false;
  else if (holds_user_changes(*r->document))
    keep_for_the_user(*r->document);
  else
    close_server_window(*r->document);
  return OLE_OK;
}

W16EXPORT OLESTATUS DOCSETCOLORSCHEME(LPOLESERVERDOC, LPLOGPALETTE_OLE) { return OLE_OK; }
W16EXPORT OLESTATUS DOCEXECUTE(LPOLESERVERDOC, HANDLE) { return OLE_ERROR_COMMAND; }

// --- the object methods ---

// The container let the object go: the client record it was given goes with it, so no
// later change of the chart calls back into it.
W16EXPORT OLESTATUS OBJRELEASE(LPOLEOBJECT object) {
  if (ServerDocument* r = record_of(object)) r->client = nullptr;
  return OLE_OK;
}

W16EXPORT OLESTATUS OBJSHOW(LPOLEOBJECT object, BOOL take_focus) {
  ServerDocument* r = record_of(object);
  if (!live(r)) return OLE_ERROR_GENERIC;
  ChartDocument& d = *r->document;
  HWND focus = GetFocus();
  ShowWindow(chart_app().frame_window, SW_SHOW);
  ShowWindow(d.window, IsZoomed(d.window) ? SW_SHOW : SW_SHOWNORMAL);
  BringWindowToTop(d.window);
  SetFocus(take_focus ? d.window : focus);
  return OLE_OK;
}

W16EXPORT OLESTATUS OBJDOVERB(LPOLEOBJECT object, UINT verb, BOOL show, BOOL take_focus) {
  if (verb != 1) return OLE_ERROR_VERB;
  return show ? OBJSHOW(object, take_focus) : OLE_OK;
}

W16EXPORT OLECLIPFORMAT OBJENUMFORMATS(LPOLEOBJECT, OLECLIPFORMAT format) {
  const ServerState& s = server();
  const OLECLIPFORMAT order[] = {s.native, s.owner_link, CF_METAFILEPICT, s.object_link, 0};
  if (format == 0) return order[0];
  for (size_t i = 0; i + 1 < std::size(order); ++i)
    if (order[i] == format) return order[i + 1];
  return 0;
}

W16EXPORT OLESTATUS OBJGETDATA(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE* out) {
  ServerDocument* r = record_of(object);
  if (!live(r) || !out) return OLE_ERROR_GENERIC;
  ChartDocument& d = *r->document;
  if (format == server().native) {
    HGLOBAL native = build_native(d);
    if (!native) return OLE_ERROR_MEMORY;
    if (d.embedded) d.changed = false;
    *out = native;
    return OLE_OK;
  }
  if (format == CF_METAFILEPICT) {
    HGLOBAL picture = build_picture(d);
    if (!picture) return OLE_ERROR_MEMORY;
    *out = picture;
    return OLE_OK;
  }
  return OLE_ERROR_FORMAT;
}

W16EXPORT OLESTATUS OBJSETDATA(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE data) {
  ServerDocument* r = record_of(object);
  if (!live(r) || format != server().native) {
    if (data) GlobalFree(data);
    return OLE_ERROR_FORMAT;
  }
  ChartDocument& d = *r->document;
  HLOCAL faces = 0;
  int16_t count = 0;
  OLESTATUS refused = OLE_OK;
  {
    LockedBlock lock(data);
    if (!lock) {
      refused = OLE_ERROR_MEMORY;
    } else {
      // Data from a container is checked whole, its layout included, before anything reads it.
      const std::span<uint8_t> b = lock.bytes();
      const size_t total = check_chart_block(b, ChartForm::kWholeBlock) ? get_u16(b, CB_TOTAL_SIZE) : 0;
      const size_t n = total ? get_u16(b, CB_FACE_COUNT) : 0;
      if (!total || !check_face_records(b, total, n, kFaceRecordSize)) {
        refused = OLE_ERROR_FORMAT;
      } else {
        repair_chart_block(b, ChartForm::kWholeBlock);
        faces = n ? _SETFACENAMES(int(n), b.data() + total) : _CREATEFACES(0, &count);
        count = int16_t(n);
        if (!faces) refused = OLE_ERROR_MEMORY;
        else {
          put_u16(b, CB_FACE_TABLE, uint16_t(faces));
          put_u16(b, CB_FACE_COUNT, uint16_t(count));
        }
      }
    }
  }
  if (refused != OLE_OK) {
    GlobalFree(data);
    return refused;
  }
  // What the new data replaces goes.
  if (d.own.block) GlobalFree(d.own.block);
  if (d.faces) _DESTROYFACES(d.faces);
  d.own.block = data;
  d.faces = faces;
  d.face_count = count;
  size_window_to_chart(d);
  d.changed = false;
  set_command_state(d);
  InvalidateRect(d.window, nullptr, TRUE);
  return OLE_OK;
}

W16EXPORT OLESTATUS OBJSETTARGETDEVICE(LPOLEOBJECT, HANDLE device) {
  if (device) GlobalFree(device);
  return OLE_OK;
}

W16EXPORT OLESTATUS OBJSETBOUNDS(LPOLEOBJECT object, const RECT* rect) {
  ServerDocument* r = record_of(object);
  if (!live(r) || !rect) return OLE_ERROR_GENERIC;
  size_window_to_himetric(*r->document, rect->right - rect->left, rect->top - rect->bottom);
  return OLE_OK;
}

W16EXPORT OLESTATUS OBJSETCOLORSCHEME(LPOLEOBJECT, LPLOGPALETTE_OLE) { return OLE_OK; }

}  // extern "C"


namespace kvchrt {

namespace {

void* query_protocol(LPOLEOBJECT object, OLE_LPCSTR protocol) {
  return protocol && lstrcmp(protocol, "StdFileEditing") == 0 ? object : nullptr;
}

OLESERVERVTBL g_server_methods = {SRVROPEN, SRVRCREATE,  SRVRCREATEFROMTEMPLATE, SRVREDIT,
                                  SRVREXIT, SRVRRELEASE, SRVREXECUTE};

// The client area (width x height HIMETRIC) in display pixels, the window keeping its place.
void size_window_to_himetric(ChartDocument& d, long width, long height) {
  const ChartModule& m = chart_module();
  const int px = int(std::clamp<long>(width * m.dpi_x / 2540, 1, 32767));
  const int py = int(std::clamp<long>(height * m.dpi_y / 2540, 1, 32767));
  RECT window{};
  GetWindowRect(d.window, &window);
  POINT corner{window.left, window.top};
  ScreenToClient(GetParent(d.window), &corner);
  MoveWindow(d.window, corner.x, corner.y, px + 2 * GetSystemMetrics(SM_CXFRAME),
             py + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION), TRUE);
}

// The modal wait: the module's own loop until the container lets the document go (or its
// process goes, which OLESVR takes as a release).
void wait_for_release(ChartDocument& d) {
  ChartApp& app = chart_app();
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  MSG msg{};
  bool quit = false;
  for (;;) {
    ServerDocument* r = record_of(d);
    if (!r || !r->waiting) break;
    if (!GetMessage(&msg, 0, 0, 0)) {
      quit = true;
      break;
    }
    if (app.mdi_client && TranslateMDISysAccel(app.mdi_client, &msg)) continue;
    if (app.accelerators && TranslateAccelerator(app.frame_window, app.accelerators, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  // The program's own loop still has to see the quit.
  if (quit) PostQuitMessage(int(msg.wParam));
  SetCursor(old);
}

OLESTATUS revoke_document(ChartDocument& d, bool wait) {
  ServerDocument* r = record_of(d);
  if (!r || !r->handle) {
    if (!wait) close_server_window(d);
    return OLE_OK;
  }
  r->waiting = wait;
  const OLESTATUS s = OleRevokeServerDoc(r->handle);
  if (s > OLE_WAIT_FOR_RELEASE)
    close_server_window(d);
  else if (wait)
    wait_for_release(d);
  return s;
}

}  // namespace

namespace {

OLESERVERDOCVTBL& document_methods() {
  static OLESERVERDOCVTBL table = {DOCSAVE,      DOCCLOSE,   DOCSETHOSTNAMES,   DOCSETDOCDIMENSIONS,
                                   DOCGETOBJECT, DOCRELEASE, DOCSETCOLORSCHEME, DOCEXECUTE};
  return table;
}

}  // namespace

void server_start() {
  ServerState& s = server();
  s.native = RegisterClipboardFormat("Native");
  s.owner_link = RegisterClipboardFormat("OwnerLink");
  s.object_link = RegisterClipboardFormat("ObjectLink");
  s.object_methods = OLEOBJECTVTBL{};
  s.object_methods.QueryProtocol = query_protocol;
  s.object_methods.Release = OBJRELEASE;
  s.object_methods.Show = OBJSHOW;
  s.object_methods.DoVerb = OBJDOVERB;
  s.object_methods.GetData = OBJGETDATA;
  s.object_methods.SetData = OBJSETDATA;
  s.object_methods.SetTargetDevice = OBJSETTARGETDEVICE;
  s.object_methods.SetBounds = OBJSETBOUNDS;
  s.object_methods.EnumFormats = OBJENUMFORMATS;
  s.object_methods.SetColorScheme = OBJSETCOLORSCHEME;
  s.base.lpvtbl = &g_server_methods;
  if (OleRegisterServer("KVChart", &s.base, &s.handle, chart_app().frame_instance, OLE_SERVER_MULTI) == OLE_OK)
    tell_frame(SERVER_CHART_SERVES);
  else
    s.handle = 0;
}

LPARAM server_revoke() {
  ServerState& s = server();
  if (!s.handle) return 0;
  for (ChartDocument* d : std::vector<ChartDocument*>(chart_app().documents))
    if (d && record_of(*d)) revoke_document(*d, true);
  const OLESTATUS answer = OleRevokeServer(s.handle);
  s.handle = 0;
  return answer == OLE_WAIT_FOR_RELEASE ? 1 : 0;
}

bool server_close_embedded(ChartDocument& d) {
  ServerDocument* r = record_of(d);
  if (!d.embedded || !r || !r->handle) return false;
  ShowWindow(d.window, SW_HIDE);
  revoke_document(d, false);
  return true;
}

void server_forget(ChartDocument& d) {
  // A container reaching the document's name later must not reach a window that is gone:
  // the document is revoked first, its release (now or later) closing nothing.
  if (ServerDocument* r = record_of(d); r && r->handle) {
    r->waiting = true;
    OleRevokeServerDoc(r->handle);
  }
  server().records.erase(&d);
}

// --- what the chart windows tell the server ---

void server_object_changed(ChartDocument& d) {
  ServerDocument* r = record_of(d);
  if (r && !d.embedded && r->client) r->client->lpvtbl->CallBack(r->client, OLE_CHANGED, &r->object.base);
}

void server_register_document(ChartDocument& d) {
  ServerState& s = server();
  if (!s.handle || !d.own.path[0]) return;
  ServerDocument& r = attach(d);
  if (OleRegisterServerDoc(s.handle, d.own.path, &r.base, &r.handle) != OLE_OK) r.handle = 0;
}

void server_rename_document(ChartDocument& d) {
  ServerDocument* r = record_of(d);
  if (r && r->handle)
    OleRenameServerDoc(r->handle, d.own.path);
  else
    server_register_document(d);
}

void server_document_saved(ChartDocument& d) {
  ServerDocument* r = record_of(d);
  if (r && r->handle && OleSavedServerDoc(r->handle) != OLE_OK) show_ole_error(d);
}

void server_add_copy_formats(ChartDocument& d) {
  ServerState& s = server();
  if (HGLOBAL native = build_native(d)) SetClipboardData(s.native, native);
  if (HGLOBAL owner = link_block(d)) SetClipboardData(s.owner_link, owner);
  if (HGLOBAL picture = build_picture(d)) SetClipboardData(CF_METAFILEPICT, picture);
  if (d.own.path[0])
    if (HGLOBAL link = link_block(d)) SetClipboardData(s.object_link, link);
}

}  // namespace kvchrt
