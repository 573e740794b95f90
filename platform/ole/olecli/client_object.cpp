// OLECLI's objects and their default methods. Every call a container makes on an object
// goes through the object's method table, so a handler that patched the table is obeyed;
// the slots OLECLI does not offer answer OLE_ERROR_GENERIC.
#include "olecli/client_object.h"

#include <w16/windows.h>

#include "ole/object_record.h"
#include "ole/ole_blocks.h"

#include <algorithm>
#include <cstring>

namespace olecli {

namespace {

// The module's one store. `objects` holds raw pointers that `new_object` adds and `free_object`
// erases and deletes, so an entry in the map is what makes an object live. `next` starts at 1, so
// the first handle given out is not 0.
struct State {
  std::map<uint32_t, ClientObject*> objects;
  std::map<LHCLIENTDOC, ClientDocument> documents;
  uint32_t next = 1;
  HWND release_window = 0;
};

// A function-local static is built on first use, so code that runs during static initialisation
// elsewhere still finds the maps constructed.
State& state() {
  static State s;
  return s;
}

constexpr UINT kReleaseMessage = WM_USER + 1;

// Delivers the end of an operation that `finish_later` left pending. The message carries the
// object's id instead of its pointer, so if the object was freed while the message waited, `by_id`
// finds nothing and the message is dropped.
LRESULT release_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kReleaseMessage) {
    ClientObject* o = by_id(uint32_t(lParam));
    if (o && o->busy) {
      // Cleared before the callback, so the container can call straight back into the object
      // without getting OLE_BUSY. Nothing reads `o` after the callback, which may therefore
      // release the object.
      o->busy = false;
      if (o->client) o->client->lpvtbl->CallBack(o->client, OLE_RELEASE, &o->base);
    }
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Creates the hidden window on first need and again if the old one has been destroyed. A failed
// creation stores 0, so the next call tries once more.
HWND release_window() {
  State& s = state();
  if (s.release_window && IsWindow(s.release_window)) return s.release_window;
  HINSTANCE instance = GetModuleHandle("OLECLI");
  WNDCLASS wc{};
  wc.lpfnWndProc = release_proc;
  wc.hInstance = instance;
  wc.lpszClassName = "OleClientRelease";
  // The result is not checked: registering fails when the class already exists from an earlier
  // window, and CreateWindow then uses that class.
  RegisterClass(&wc);
  s.release_window = CreateWindow("OleClientRelease", "", WS_POPUP, 0, 0, 0, 0, 0, 0, instance, nullptr);
  return s.release_window;
}

ClientObject* self(LPOLEOBJECT object) { return live(object); }

// The picture played into the bounds: the metafile's own window settings apply within a
// viewport that is the bounds in device units.
OLESTATUS draw_picture(ClientObject& o, HDC dc, const RECT* bounds) {
  if (!o.has_picture) return OLE_ERROR_BLANK;
  if (!bounds) return OLE_ERROR_GENERIC;
  HGLOBAL bits = GlobalAlloc(GMEM_MOVEABLE, DWORD(o.picture.bytes.size()));
  if (!bits) return OLE_ERROR_MEMORY;
  if (void* p = GlobalLock(bits)) {
    std::memcpy(p, o.picture.bytes.data(), o.picture.bytes.size());
    GlobalUnlock(bits);
  }
  // On success the metafile takes over `bits`, so the block is freed here only on failure;
  // afterwards DeleteMetaFile disposes of it.
  HMETAFILE mf = SetMetaFileBits(bits);
  if (!mf) {
    GlobalFree(bits);
    return OLE_ERROR_FORMAT;
  }
  // The bounds are in the caller's logical units and must be converted before the mapping mode
  // changes below. With an MM_TEXT DC and zero origins, bounds of (10,20)-(110,70) give a viewport
  // origin of (10,20) and an extent of 100 by 50.
  POINT corners[2] = {{bounds->left, bounds->top}, {bounds->right, bounds->bottom}};
  LPtoDP(dc, corners, 2);
  int saved = SaveDC(dc);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrg(dc, 0, 0);
  // Extents are raised to at least 1, because a window extent of zero cannot be scaled. These are
  // starting values that the metafile's own records may replace.
  SetWindowExt(dc, std::max<int>(1, o.picture.x_ext), std::max<int>(1, o.picture.y_ext));
  SetViewportOrg(dc, corners[0].x, corners[0].y);
  SetViewportExt(dc, corners[1].x - corners[0].x, corners[1].y - corners[0].y);
  BOOL played = PlayMetaFile(dc, mf);
  // Undoes both the mapping set above and whatever the metafile's records changed in the caller's
  // DC.
  RestoreDC(dc, saved);
  DeleteMetaFile(mf);
  return played ? OLE_OK : OLE_ERROR_GENERIC;
}

// Builds the link text as class, document and item, each ended by a NUL, with one more NUL closing
// the list. "Chart", "a.doc" and "R1" take 6 + 6 + 3 + 1 = 16 bytes. Returns 0 if the allocation
// fails, which `get_data` reports as OLE_ERROR_MEMORY.
HANDLE link_block(const ClientObject& o) {
  std::string text = o.class_name + '\0' + o.document + '\0' + o.item + '\0' + '\0';
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, DWORD(text.size()));
  if (void* p = h ? GlobalLock(h) : nullptr) {
    std::memcpy(p, text.data(), text.size());
    GlobalUnlock(h);
  }
  return h;
}

// --- the default methods ---

void* query_protocol(LPOLEOBJECT object, OLE_LPCSTR protocol) {
  // The object serves as its own interface for the one protocol known here. The comparison is
  // case-sensitive, and an unknown object or null name yields null.
  return self(object) && protocol && lstrcmp(protocol, "StdFileEditing") == 0 ? object : nullptr;
}

// Does not test `busy`: a release message still in the queue finds no object under the old id and
// does nothing. The connection is ended first, while the object still exists, and the caller's
// pointer is dead afterwards.
OLESTATUS release(LPOLEOBJECT object) {
  ClientObject* o = self(object);
  if (!o) return OLE_ERROR_OBJECT;
  disconnect(*o);
  free_object(o);
  return OLE_OK;
}

// Hands out a block the object keeps owning: the caller must not free it, and it lasts until
// `drop_blocks` runs. A repeated request for the same format returns the same handle.
OLESTATUS get_data(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE* out) {
  ClientObject* o = self(object);
  if (!o) return OLE_ERROR_OBJECT;
  if (!out) return OLE_ERROR_GENERIC;
  if (o->busy) return OLE_BUSY;
  *out = 0;
  auto kept = o->blocks.find(format);
  if (kept != o->blocks.end()) {
    *out = kept->second;
    return OLE_OK;
  }
  HANDLE h = 0;
  if (format == native_format()) {
    if (o->native.empty()) return OLE_ERROR_BLANK;
    w16::ole::WireData d;
    d.bytes = o->native;
    h = w16::ole::block_of_data(d);
  } else if (format == CF_METAFILEPICT) {
    if (!o->has_picture) return OLE_ERROR_BLANK;
    h = w16::ole::block_of_data(o->picture);
  } else if (format == object_link_format() || format == owner_link_format()) {
    h = link_block(*o);
  } else {
    return OLE_ERROR_FORMAT;
  }
  if (!h) return OLE_ERROR_MEMORY;
  // Recorded only once the block exists, so a failed allocation is tried again on the next
  // request.
  o->blocks[format] = h;
  *out = h;
  return OLE_OK;
}

OLESTATUS set_bounds(LPOLEOBJECT object, const RECT* r) {
  ClientObject* o = self(object);
  if (!o) return OLE_ERROR_OBJECT;
  if (!r) return OLE_ERROR_GENERIC;
  if (o->busy) return OLE_BUSY;
  // With no server connected there is nobody to tell, so the call succeeds without sending
  // anything.
  if (!o->holder) return OLE_OK;
  w16::ole::WireMessage q;
  q.op = w16::ole::WireOp::set_dimensions;
  q.target = o->holder;
  q.numbers = {r->left, r->top, r->right, r->bottom};
  std::optional<w16::ole::WireMessage> reply = w16::ole::call(o->conversation, q);
  return reply ? OLESTATUS(reply->numbers[0]) : OLE_ERROR_COMM;
}

// Steps through the formats as a chain: 0 asks for the first, and each answer is passed back to
// get the next. With both kinds of data present, 0 gives native, native gives CF_METAFILEPICT, and
// that gives 0. A format not in the list also gives 0. Link formats are not listed, though
// `get_data` supplies them.
OLECLIPFORMAT enum_formats(LPOLEOBJECT object, OLECLIPFORMAT format) {
  ClientObject* o = self(object);
  if (!o) return 0;
  std::vector<OLECLIPFORMAT> have;
  if (!o->native.empty()) have.push_back(native_format());
  if (o->has_picture) have.push_back(CF_METAFILEPICT);
  if (format == 0) return have.empty() ? 0 : have[0];
  auto it = std::find(have.begin(), have.end(), format);
  return it == have.end() || it + 1 == have.end() ? 0 : *(it + 1);
}

OLESTATUS delete_object(LPOLEOBJECT object) { return release(object); }

OLESTATUS set_host_names(LPOLEOBJECT object, OLE_LPCSTR client, OLE_LPCSTR document) {
  ClientObject* o = self(object);
  if (!o) return OLE_ERROR_OBJECT;
  if (o->busy) return OLE_BUSY;
  // The names are stored, cut to `kOleMaxName`, before the connection is looked at, so they are
  // kept even when no server is there to receive them. A null name becomes an empty one.
  o->host_client = client ? client : "";
  o->host_document = document ? document : "";
  if (o->host_client.size() > kOleMaxName) o->host_client.resize(kOleMaxName);
  if (o->host_document.size() > kOleMaxName) o->host_document.resize(kOleMaxName);
  if (!o->holder || o->type != OT_EMBEDDED) return OLE_OK;
  w16::ole::WireMessage q;
  q.op = w16::ole::WireOp::set_host_names;
  q.target = o->holder;
  q.names = {o->host_client, o->host_document};
  std::optional<w16::ole::WireMessage> reply = w16::ole::call(o->conversation, q);
  return reply ? OLESTATUS(reply->numbers[0]) : OLE_ERROR_COMM;
}

// Copies the object's state into one record, encodes it in memory and writes it with a single
// `Put`. Picture fields are filled only when there is a picture, and a short write counts as a
// stream error.
OLESTATUS save_to_stream(LPOLEOBJECT object, LPOLESTREAM stream) {
  ClientObject* o = self(object);
  if (!o) return OLE_ERROR_OBJECT;
  if (!stream || !stream->lpstbl) return OLE_ERROR_STREAM;
  if (o->busy) return OLE_BUSY;
  w16::ole::ObjectRecord r;
  r.type = uint32_t(o->type);
  r.class_name = o->class_name;
  r.document = o->document;
  r.item = o->item;
  r.native = o->native;
  r.render = uint32_t(o->render);
  w16::ole::WireData f = w16::ole::format_only(o->render_format);
  r.render_format = f.format;
  r.render_format_name = f.name;
  r.has_picture = o->has_picture;
  if (o->has_picture) {
    r.mapping_mode = o->picture.mapping_mode;
    r.x_ext = o->picture.x_ext;
    r.y_ext = o->picture.y_ext;
    r.picture = o->picture.bytes;
  }
  std::vector<uint8_t> bytes = w16::ole::encode_record(r);
  if (bytes.empty()) return OLE_ERROR_MEMORY;
  DWORD put = stream->lpstbl->Put(stream, bytes.data(), DWORD(bytes.size()));
  return put == bytes.size() ? OLE_OK : OLE_ERROR_STREAM;
}

// Plays the picture the object already holds, so no server is needed. The format rectangle and
// target DC are ignored.
OLESTATUS draw(LPOLEOBJECT object, HDC dc, const RECT* bounds, const RECT*, HDC) {
  ClientObject* o = self(object);
  if (!o) return OLE_ERROR_OBJECT;
  if (o->busy) return OLE_BUSY;
  return draw_picture(*o, dc, bounds);
}

// Connects first if necessary, then sends the verb. Static objects have no server and are refused.
// A failure to connect returns at once and leaves `release_error` as it was; from the verb onwards
// the outcome goes through `finish_later`.
OLESTATUS activate(LPOLEOBJECT object, UINT verb, BOOL show, BOOL take_focus, HWND, const RECT*) {
  ClientObject* o = self(object);
  if (!o) return OLE_ERROR_OBJECT;
  if (o->busy) return OLE_BUSY;
  if (o->type == OT_STATIC) return OLE_ERROR_OBJECT;
  OLESTATUS status = OLE_OK;
  if (!o->holder) {
    // An unconnected embedded object is opened from its native data, so without any there is
    // nothing to edit. A link is opened instead and skips this test.
    if (o->type == OT_EMBEDDED && o->native.empty()) return OLE_ERROR_BLANK;
    status = connect(*o, o->type == OT_EMBEDDED ? w16::ole::OpenHow::edit : w16::ole::OpenHow::open);
    if (status != OLE_OK) return status;
  }
  w16::ole::WireMessage q;
  q.op = w16::ole::WireOp::do_verb;
  q.target = o->holder;
  q.numbers = {int32_t(verb), show, take_focus, 0};
  std::optional<w16::ole::WireMessage> reply = w16::ole::call(o->conversation, q);
  status = reply ? OLESTATUS(reply->numbers[0]) : OLE_ERROR_COMM;
  return finish_later(*o, status);
}

OLESTATUS close_object(LPOLEOBJECT object) {
  ClientObject* o = self(object);
  if (!o) return OLE_ERROR_OBJECT;
  if (o->busy) return OLE_BUSY;
  // Already closed: the answer is an immediate OLE_OK with no OLE_RELEASE callback to wait for.
  if (!o->holder) return OLE_OK;
  w16::ole::WireMessage q;
  q.op = w16::ole::WireOp::close_document;
  q.target = o->holder;
  std::optional<w16::ole::WireMessage> reply = w16::ole::call(o->conversation, q);
  return finish_later(*o, reply ? OLESTATUS(reply->numbers[0]) : OLE_ERROR_COMM);
}

OLESTATUS query_type(LPOLEOBJECT object, LONG* type) {
  ClientObject* o = self(object);
  if (!o) return OLE_ERROR_OBJECT;
  if (!type) return OLE_ERROR_GENERIC;
  *type = o->type;
  return OLE_OK;
}

// Gives the picture's size with y pointing up, so the bottom is negative: extents of 1000 by 500
// become {0, 0, 1000, -500}.
OLESTATUS query_bounds(LPOLEOBJECT object, RECT* r) {
  ClientObject* o = self(object);
  if (!o) return OLE_ERROR_OBJECT;
  if (!r) return OLE_ERROR_GENERIC;
  if (o->busy) return OLE_BUSY;
  if (!o->has_picture) return OLE_ERROR_BLANK;
  *r = RECT{0, 0, o->picture.x_ext, int16_t(-o->picture.y_ext)};
  return OLE_OK;
}

// Lets a container poll for completion instead of waiting for the OLE_RELEASE callback.
OLESTATUS query_release_status(LPOLEOBJECT object) {
  ClientObject* o = self(object);
  if (!o) return OLE_ERROR_OBJECT;
  return o->busy ? OLE_BUSY : OLE_OK;
}

OLESTATUS query_release_error(LPOLEOBJECT object) {
  ClientObject* o = self(object);
  return o ? o->release_error : OLE_ERROR_OBJECT;
}

// The slots OLECLI does not offer. Each has the slot's own type, so a call through it is sound.
template <typename R, typename... A>
R unoffered(A...) {
  // The conversion lets the same template fill slots with another return type, such as slot 35,
  // where the code comes back as an int16_t.
  return R(OLE_ERROR_GENERIC);
}

}  // namespace

// Entries are matched to slots by position alone, so their order must follow the OLEOBJECTVTBL
// declaration. Objects point at this table and do not copy it, so a change made in it reaches all
// objects still using it.
OLEOBJECTVTBL g_default_methods = {
    query_protocol,                                        // 0
    release,                                               // 1
    unoffered<OLESTATUS, LPOLEOBJECT, BOOL>,               // 2 Show
    unoffered<OLESTATUS, LPOLEOBJECT, UINT, BOOL, BOOL>,   // 3 DoVerb
    get_data,                                              // 4
    unoffered<OLESTATUS, LPOLEOBJECT, OLECLIPFORMAT, HANDLE>,  // 5 SetData
    unoffered<OLESTATUS, LPOLEOBJECT, HANDLE>,             // 6 SetTargetDevice
    set_bounds,                                            // 7
    enum_formats,                                          // 8
    unoffered<OLESTATUS, LPOLEOBJECT, LPLOGPALETTE_OLE>,   // 9 SetColorScheme
    delete_object,                                         // 10
    set_host_names,                                        // 11
    save_to_stream,                                        // 12
    unoffered<OLESTATUS, LPOLEOBJECT, LPOLECLIENT, LHCLIENTDOC, OLE_LPCSTR, LPOLEOBJECT*>,  // 13
    unoffered<OLESTATUS, LPOLEOBJECT, LPOLECLIENT, LHCLIENTDOC, OLE_LPCSTR, LPOLEOBJECT*>,  // 14
    unoffered<OLESTATUS, LPOLEOBJECT, LPOLEOBJECT>,        // 15 Equal
    unoffered<OLESTATUS, LPOLEOBJECT>,                     // 16 CopyToClipboard
    draw,                                                  // 17
    activate,                                              // 18
    unoffered<OLESTATUS, LPOLEOBJECT, HANDLE, UINT>,       // 19 Execute
    close_object,                                          // 20
    unoffered<OLESTATUS, LPOLEOBJECT>,                     // 21 Update
    unoffered<OLESTATUS, LPOLEOBJECT>,                     // 22 Reconnect
    unoffered<OLESTATUS, LPOLEOBJECT, OLE_LPCSTR, LPOLECLIENT, LHCLIENTDOC, OLE_LPCSTR, LPOLEOBJECT*>,
    unoffered<OLESTATUS, LPOLEOBJECT, int16_t*>,           // 24
    unoffered<OLESTATUS, LPOLEOBJECT, int16_t>,            // 25
    unoffered<OLESTATUS, LPOLEOBJECT, OLE_LPCSTR>,         // 26 Rename
    unoffered<OLESTATUS, LPOLEOBJECT, LPSTR, UINT*>,       // 27 QueryName
    query_type,                                            // 28
    query_bounds,                                          // 29
    unoffered<OLESTATUS, LPOLEOBJECT, DWORD*>,             // 30 QuerySize
    unoffered<OLESTATUS, LPOLEOBJECT>,                     // 31 QueryOpen
    unoffered<OLESTATUS, LPOLEOBJECT>,                     // 32 QueryOutOfDate
    query_release_status,                                  // 33
    query_release_error,                                   // 34
    unoffered<int16_t, LPOLEOBJECT>,                       // 35 QueryReleaseMethod
    unoffered<OLESTATUS, LPOLEOBJECT, OLECLIPFORMAT>,      // 36 RequestData
    unoffered<OLESTATUS, LPOLEOBJECT, UINT, LONG*>,        // 37 ObjectLong
    unoffered<OLESTATUS, LPOLEOBJECT, HANDLE, LPOLECLIENT, BOOL>,  // 38 ChangeData
};

// Compares addresses without reading through the caller's pointer, so a pointer to an object
// already freed can be looked up and answered with null. The search is linear in the number of
// objects.
ClientObject* live(LPOLEOBJECT object) {
  if (!object) return nullptr;
  for (auto& [id, o] : state().objects)
    if (&o->base == object) return o;
  return nullptr;
}

ClientObject* by_id(uint32_t id) {
  // Uses `find` because indexing with `[]` would insert a null pointer for an unknown id, which
  // the loops over `objects` would then dereference.
  auto it = state().objects.find(id);
  return it == state().objects.end() ? nullptr : it->second;
}

// Returns a copy of the ids, in ascending order, so a caller can free objects while walking the
// list and look each one up again with `by_id`.
std::vector<uint32_t> object_ids() {
  std::vector<uint32_t> ids;
  for (auto& [id, o] : state().objects) ids.push_back(id);
  return ids;
}

uint32_t new_handle() { return state().next++; }

// The object is live as soon as it is entered in the map, and it stays allocated until
// `free_object`. A null name is stored as empty.
ClientObject* new_object(LPOLECLIENT client, LHCLIENTDOC doc, OLE_LPCSTR name) {
  auto* o = new ClientObject;
  o->base.lpvtbl = &g_default_methods;
  o->id = new_handle();
  o->client = client;
  o->document_handle = doc;
  o->object_name = name ? name : "";
  state().objects[o->id] = o;
  return o;
}

// The format goes along with the handle because a CF_METAFILEPICT block contains a second handle,
// the metafile itself. Clearing the map keeps a later call from freeing the same handles twice.
void drop_blocks(ClientObject& o) {
  for (auto& [format, h] : o.blocks) w16::ole::free_block(format, h);
  o.blocks.clear();
}

// Erased from the map first, while the id can still be read, so lookups stop finding the object
// before its blocks and memory go. It does not disconnect; `release` does that beforehand.
void free_object(ClientObject* o) {
  state().objects.erase(o->id);
  drop_blocks(*o);
  delete o;
}

std::map<LHCLIENTDOC, ClientDocument>& documents() { return state().documents; }

bool document_exists(LHCLIENTDOC doc) { return state().documents.count(doc) != 0; }

bool document_has_objects(LHCLIENTDOC doc) {
  for (auto& [id, o] : state().objects)
    if (o->document_handle == doc) return true;
  return false;
}

// Registering the same name again returns the same number, so asking each time is harmless. The
// numbers are assigned at run time, which is why `get_data` compares them with `if` and not
// `switch`.
OLECLIPFORMAT native_format() { return RegisterClipboardFormat("Native"); }
OLECLIPFORMAT owner_link_format() { return RegisterClipboardFormat("OwnerLink"); }
OLECLIPFORMAT object_link_format() { return RegisterClipboardFormat("ObjectLink"); }

void end_release_window() {
  State& s = state();
  // The window has to go before the class, since UnregisterClass fails while a window of that
  // class exists. Zeroing the handle lets `release_window` start afresh later.
  if (s.release_window && IsWindow(s.release_window)) DestroyWindow(s.release_window);
  s.release_window = 0;
  UnregisterClass("OleClientRelease", GetModuleHandle("OLECLI"));
}

// Turns a result already in hand into OLE's asynchronous form. An error is returned directly, with
// no callback. Success posts a message, marks the object busy and returns OLE_WAIT_FOR_RELEASE;
// `release_proc` later clears the mark and calls the container.
OLESTATUS finish_later(ClientObject& o, OLESTATUS error) {
  o.release_error = error;
  if (error != OLE_OK) return error;
  HWND w = release_window();
  // If nothing could be posted, no callback will come, so the object must not become busy. The
  // work is done, and OLE_OK tells the container not to wait.
  if (!w || !PostMessage(w, kReleaseMessage, 0, LPARAM(o.id))) return OLE_OK;
  o.busy = true;
  return OLE_WAIT_FOR_RELEASE;
}

}  // namespace olecli
