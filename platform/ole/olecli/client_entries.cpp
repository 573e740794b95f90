// OLECLI's entry points. A creation goes to the handler the registration database names
// for the object's class (its "handler" value; its entries bound by name), which forwards
// to the defaults below; without a handler the defaults are called directly. Every other
// call on an object goes through the object's method table.
#include <w16/ole.h>
#include <w16/shellapi.h>
#include <w16/byte_io.h>
#include <w16/windows.h>

#include "ole/object_record.h"
#include "ole/ole_blocks.h"
#include "olecli/client_object.h"

#include <cstring>
#include <map>

using namespace olecli;
using w16::ole::OpenHow;

namespace {

constexpr const char* kProtocol = "StdFileEditing";

// The null test comes first, so lstrcmp is not handed a null protocol.
bool protocol_ok(OLE_LPCSTR protocol) { return protocol && lstrcmp(protocol, kProtocol) == 0; }

// An empty string passes; callers that need a real class, file or template also test the first
// character.
bool name_ok(OLE_LPCSTR s) { return s && lstrlen(s) <= kOleMaxName; }

// --- handlers ---

HINSTANCE handler_of(const std::string& class_name) {
  // Keyed by the library's name, not by the class, so two classes that register the same handler
  // share one load.
  static std::map<std::string, HINSTANCE> loaded;
  std::string key = class_name + "\\protocol\\StdFileEditing\\handler";
  char value[256];
  LONG length = sizeof value;
  if (RegQueryValue(HKEY_CLASSES_ROOT, key.c_str(), value, &length) != ERROR_SUCCESS) return 0;
  // strnlen stops at the end of the buffer even when the value filled it without a terminator.
  std::string name(value, strnlen(value, sizeof value));
  if (name.empty()) return 0;
  auto it = loaded.find(name);
  if (it != loaded.end()) return it->second;
  HINSTANCE h = LoadLibrary(name.c_str());
  // LoadLibrary reports errors as values below 32. The failure is stored as 0 as well, so the
  // library is not tried again at each creation and its classes use the defaults.
  if (h < 32) h = 0;
  loaded[name] = h;
  return h;
}

// Finds an entry by name in the class's handler. It is null when there is no handler or the
// handler lacks that entry, so a handler may supply some creation calls and leave the others to
// the defaults. Fn must match the entry's real signature, as the cast checks nothing.
template <typename Fn>
Fn handler_entry(const std::string& class_name, const char* entry) {
  HINSTANCE h = handler_of(class_name);
  return h ? reinterpret_cast<Fn>(GetProcAddress(h, entry)) : nullptr;
}

// --- the clipboard ---

struct ClipLink {
  // The item may be empty. The document may be too as far as parse_link goes; the callers that
  // make a link test it themselves.
  std::string class_name, document, item;
};

// "class\0document\0item\0\0", as OwnerLink and ObjectLink hold it.
std::optional<ClipLink> parse_link(const std::vector<uint8_t>& bytes) {
  // The bytes "Chart\0C:\SALES.CHT\0R1\0\0" give class Chart, document C:\SALES.CHT and item R1.
  // What follows the third string is not looked at.
  w16::ByteReader r{bytes};
  ClipLink l;
  l.class_name = r.c_string();
  l.document = r.c_string();
  l.item = r.c_string();
  if (!r.ok || l.class_name.empty() || l.class_name.size() > kOleMaxName ||
      l.document.size() > kOleMaxName || l.item.size() > kOleMaxName)
    return std::nullopt;
  return l;
}

// The handle from GetClipboardData belongs to the clipboard, so the data is copied out and the
// block is neither kept nor freed.
std::optional<w16::ole::WireData> clip_data(OLECLIPFORMAT format) {
  HANDLE h = GetClipboardData(format);
  return h ? w16::ole::data_of_block(format, h) : std::nullopt;
}

// What one visit to the clipboard found. Everything in it is a copy, so it stays usable after the
// clipboard is closed.
struct ClipContents {
  std::optional<ClipLink> link;
  std::vector<uint8_t> native;
  bool has_native = false;
  std::optional<w16::ole::WireData> picture;
};

// Gathers the link, the native data and the picture in a single opening, so that they belong
// together. False means only that the clipboard could not be opened; an absent or unreadable
// format leaves its field unset, and the caller decides whether it can do without.
bool read_clipboard(OLECLIPFORMAT link_format, ClipContents& out) {
  if (!OpenClipboard(0)) return false;
  if (auto l = clip_data(link_format)) out.link = parse_link(l->bytes);
  if (auto n = clip_data(native_format())) {
    // has_native records that the format was there, which the vector alone cannot tell.
    out.native = std::move(n->bytes);
    out.has_native = true;
  }
  out.picture = clip_data(CF_METAFILEPICT);
  CloseClipboard();
  return true;
}

OLESTATUS render_ok(OLEOPT_RENDER render) {
  return render >= olerender_none && render <= olerender_format ? OLE_OK : OLE_ERROR_OPTION;
}

// Makes the object with the settings that all creations share; the caller fills in class, document
// and item. The format is kept only for olerender_format and is 0 for the other options, whatever
// the container passed. Arguments must have gone through check_common first.
ClientObject* make(LPOLECLIENT client, LHCLIENTDOC doc, OLE_LPCSTR name, OLEOPT_RENDER render,
                   OLECLIPFORMAT format) {
  ClientObject* o = new_object(client, doc, name);
  o->render = render;
  o->render_format = render == olerender_format ? format : 0;
  return o;
}

// The tests every default creation begins with. *out is cleared before anything else can fail, so
// a container that ignores the status finds null and not a stale pointer. OLE_OK is zero, which
// lets callers return on any nonzero result.
OLESTATUS check_common(OLE_LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc, OLE_LPCSTR name,
                       LPOLEOBJECT* out, OLEOPT_RENDER render) {
  if (!out) return OLE_ERROR_GENERIC;
  *out = nullptr;
  if (!protocol_ok(protocol)) return OLE_ERROR_PROTOCOL;
  if (!client || !client->lpvtbl) return OLE_ERROR_GENERIC;
  if (!document_exists(doc)) return OLE_ERROR_HANDLE;
  if (!name_ok(name)) return OLE_ERROR_GENERIC;
  return render_ok(render);
}

// A new object whose server works on it: connected, its data fetched, finished through the
// pump. On failure the object goes again.
OLESTATUS connected(ClientObject* o, OpenHow how, LPOLEOBJECT* out, const std::string& template_name = {}) {
  // The caller must have set the class, and the document and item where they apply, because
  // connecting works from the object's own fields.
  OLESTATUS status = connect(*o, how, template_name);
  // A new object may have no data yet: it stays blank until its server gives some.
  if (status == OLE_OK) {
    OLESTATUS fetched = fetch_data(*o);
    // For OpenHow::create a failed fetch is dropped and the creation still succeeds. For a
    // template or an existing file the data should be there, so the failure counts.
    if (how != OpenHow::create) status = fetched;
  }
  if (status != OLE_OK) {
    // The object is disconnected before it is freed, and *out still holds the null that
    // check_common put there.
    disconnect(*o);
    free_object(o);
    return status;
  }
  *out = &o->base;
  return finish_later(*o, OLE_OK);
}

// The class a file belongs to, by its extension's key (".CHT").
std::string class_of_file(const std::string& file) {
  // Only a dot in the last part of the path counts. In "C:\DIR.OLD\FILE" the dot is at 6 and the
  // last backslash at 10, so the file has no extension and no class; "C:\SALES.CHT" looks up
  // ".CHT".
  size_t dot = file.rfind('.');
  size_t slash = file.find_last_of("\\/:");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  char value[256];
  LONG length = sizeof value;
  if (RegQueryValue(HKEY_CLASSES_ROOT, file.substr(dot).c_str(), value, &length) != ERROR_SUCCESS) return {};
  return std::string(value, strnlen(value, sizeof value));
}

// A stream that gives back a record already read.
struct ReplayStream {
  // This has to stay the first member: the methods receive a pointer to it and cast that back to
  // the whole ReplayStream.
  OLESTREAM stream;
  const std::vector<uint8_t>* bytes;
  size_t at;
};

// Gives at most what is left and moves on. With a record of 60 bytes, a read of 8 followed by one
// of 100 returns 8 and then 52, and further reads return 0.
DWORD replay_get(LPOLESTREAM s, void* out, DWORD n) {
  auto* r = reinterpret_cast<ReplayStream*>(s);
  size_t take = std::min<size_t>(n, r->bytes->size() - r->at);
  if (take) std::memcpy(out, r->bytes->data() + r->at, take);
  r->at += take;
  return DWORD(take);
}

// The replay is for reading only; returning 0 tells a writer that nothing was stored.
DWORD replay_put(LPOLESTREAM, const void*, DWORD) { return 0; }

// One table serves every replay, since the position and the bytes live in the ReplayStream itself.
OLESTREAMVTBL g_replay_methods = {replay_get, replay_put};

// One whole record from a container's stream; nothing when it is not one.
std::optional<std::vector<uint8_t>> read_record(LPOLESTREAM stream) {
  // The head is read alone first, because only it tells how long the rest is.
  std::vector<uint8_t> bytes(w16::ole::kRecordHead);
  if (stream->lpstbl->Get(stream, bytes.data(), DWORD(bytes.size())) != bytes.size()) return std::nullopt;
  std::optional<uint32_t> length = w16::ole::record_length(bytes);
  if (!length) return std::nullopt;
  // record_length has already held the length to kOleStreamCap, so a damaged head cannot ask for
  // more memory than that. The head is kept in front, so the result can be replayed as a complete
  // record.
  bytes.resize(w16::ole::kRecordHead + *length);
  // A record without fields asks the container for nothing more; any short read fails the whole
  // record.
  if (*length && stream->lpstbl->Get(stream, bytes.data() + w16::ole::kRecordHead, *length) != *length)
    return std::nullopt;
  return bytes;
}

using CreateFn = OLESTATUS (*)(OLE_LPCSTR, LPOLECLIENT, OLE_LPCSTR, LHCLIENTDOC, OLE_LPCSTR, LPOLEOBJECT*,
                               OLEOPT_RENDER, OLECLIPFORMAT);
using ClipFn = OLESTATUS (*)(OLE_LPCSTR, LPOLECLIENT, LHCLIENTDOC, OLE_LPCSTR, LPOLEOBJECT*, OLEOPT_RENDER,
                             OLECLIPFORMAT);
using FileFn = OLESTATUS (*)(OLE_LPCSTR, LPOLECLIENT, OLE_LPCSTR, OLE_LPCSTR, LHCLIENTDOC, OLE_LPCSTR,
                             LPOLEOBJECT*, OLEOPT_RENDER, OLECLIPFORMAT);
using LinkFileFn = OLESTATUS (*)(OLE_LPCSTR, LPOLECLIENT, OLE_LPCSTR, OLE_LPCSTR, OLE_LPCSTR, LHCLIENTDOC,
                                 OLE_LPCSTR, LPOLEOBJECT*, OLEOPT_RENDER, OLECLIPFORMAT);
using LoadFn = OLESTATUS (*)(LPOLESTREAM, OLE_LPCSTR, LPOLECLIENT, LHCLIENTDOC, OLE_LPCSTR, LPOLEOBJECT*);

// The class the clipboard's link format names, for choosing a handler.
std::string clipboard_class(OLECLIPFORMAT link_format) {
  // Reads the clipboard on its own and closes it again, so the handler or default called next can
  // open it. An empty result covers both a clipboard that cannot be opened and one without a
  // usable link.
  ClipContents c;
  if (!read_clipboard(link_format, c) || !c.link) return {};
  return c.link->class_name;
}

}  // namespace

// Windows calls this as the library is unloaded, which is the last chance to undo what listening
// set up: afterwards no code of the library may be called.
W16EXPORT int WEP(int) {
  stop_listening();
  end_release_window();
  return 1;
}

// --- client documents ---

W16EXPORT OLESTATUS OleRegisterClientDoc(OLE_LPCSTR class_name, OLE_LPCSTR document, LONG,
                                         LHCLIENTDOC* out) {
  // Besides the length, this rules out null names, from which the strings of ClientDocument could
  // not be built.
  if (!out || !name_ok(class_name) || !name_ok(document)) return OLE_ERROR_GENERIC;
  // Listening starts with a document because every object needs one: check_common refuses a handle
  // that names none.
  listen_once();
  LHCLIENTDOC h = new_handle();
  documents()[h] = ClientDocument{class_name, document};
  *out = h;
  return OLE_OK;
}

W16EXPORT OLESTATUS OleRevokeClientDoc(LHCLIENTDOC doc) {
  if (!document_exists(doc)) return OLE_ERROR_HANDLE;
  // A document goes only after its objects, since each of them was created under its handle.
  if (document_has_objects(doc)) return OLE_ERROR_NOT_EMPTY;
  documents().erase(doc);
  return OLE_OK;
}

// --- the defaults ---

W16EXPORT OLESTATUS DefCreate(OLE_LPCSTR protocol, LPOLECLIENT client, OLE_LPCSTR class_name,
                              LHCLIENTDOC doc, OLE_LPCSTR name, LPOLEOBJECT* out, OLEOPT_RENDER render,
                              OLECLIPFORMAT format) {
  if (OLESTATUS s = check_common(protocol, client, doc, name, out, render)) return s;
  // The class is tested after the common checks, so *out is already null when this returns.
  if (!name_ok(class_name) || !*class_name) return OLE_ERROR_CLASS;
  ClientObject* o = make(client, doc, name, render, format);
  o->class_name = class_name;
  // From here connected owns the object until it succeeds; on failure it has freed it, so `o` must
  // not be used again.
  return connected(o, OpenHow::create, out);
}

// Works like DefCreate, but the class comes from the template's extension and the server is given
// the template to start from. With no class registered for the extension no object is made.
W16EXPORT OLESTATUS DefCreateFromTemplate(OLE_LPCSTR protocol, LPOLECLIENT client, OLE_LPCSTR template_name,
                                          LHCLIENTDOC doc, OLE_LPCSTR name, LPOLEOBJECT* out,
                                          OLEOPT_RENDER render, OLECLIPFORMAT format) {
  if (OLESTATUS s = check_common(protocol, client, doc, name, out, render)) return s;
  if (!name_ok(template_name) || !*template_name) return OLE_ERROR_TEMPLATE;
  std::string class_name = class_of_file(template_name);
  if (class_name.empty()) return OLE_ERROR_CLASS;
  ClientObject* o = make(client, doc, name, render, format);
  o->class_name = class_name;
  return connected(o, OpenHow::create_from_template, out, template_name);
}

// Builds an embedded object entirely from the clipboard's copies. No server is started or asked,
// so the object is complete at once and the call returns without finish_later.
W16EXPORT OLESTATUS DefCreateFromClip(OLE_LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc,
                                      OLE_LPCSTR name, LPOLEOBJECT* out, OLEOPT_RENDER render,
                                      OLECLIPFORMAT format) {
  if (OLESTATUS s = check_common(protocol, client, doc, name, out, render)) return s;
  ClipContents c;
  if (!read_clipboard(owner_link_format(), c)) return OLE_ERROR_CLIPBOARD;
  // OwnerLink tells which class can edit the data and the native format is the data itself; an
  // embedded object needs both.
  if (!c.link || !c.has_native) return OLE_ERROR_CLIPBOARD;
  // A container that wants the object drawn must get a picture from the clipboard, as no server is
  // at hand to supply one.
  if (render == olerender_draw && !c.picture) return OLE_ERROR_FORMAT;
  ClientObject* o = make(client, doc, name, render, format);
  o->type = OT_EMBEDDED;
  o->class_name = c.link->class_name;
  o->item = c.link->item;
  o->native = std::move(c.native);
  if (render == olerender_draw) {
    o->picture = std::move(*c.picture);
    o->has_picture = true;
  }
  *out = &o->base;
  return OLE_OK;
}

// Makes a link from the clipboard's ObjectLink. A missing picture is accepted here, unlike in
// DefCreateFromClip, because the document named by the link can still supply one later.
W16EXPORT OLESTATUS DefCreateLinkFromClip(OLE_LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc,
                                          OLE_LPCSTR name, LPOLEOBJECT* out, OLEOPT_RENDER render,
                                          OLECLIPFORMAT format) {
  if (OLESTATUS s = check_common(protocol, client, doc, name, out, render)) return s;
  ClipContents c;
  if (!read_clipboard(object_link_format(), c)) return OLE_ERROR_CLIPBOARD;
  // A link is only a reference, so one without a document has nothing to refer to.
  if (!c.link || c.link->document.empty()) return OLE_ERROR_CLIPBOARD;
  ClientObject* o = make(client, doc, name, render, format);
  o->type = OT_LINK;
  o->class_name = c.link->class_name;
  o->document = c.link->document;
  o->item = c.link->item;
  // Native data is kept only when the container asked for exactly that format; otherwise it stays
  // in the document the link names.
  if (c.has_native && render == olerender_format && format == native_format()) o->native = std::move(c.native);
  if (c.picture && render == olerender_draw) {
    o->picture = std::move(*c.picture);
    o->has_picture = true;
  }
  // The link follows its document while the document is open somewhere; a document that
  // is not open is reached when the link is activated.
  if (w16::ole::ConversationId probe = w16::ole::converse_with(w16::ole::NameKind::document, o->document)) {
    // The probe only tells whether some process has the document open. It is closed before connect
    // makes the object's own connection.
    w16::ole::hang_up(probe);
    // The outcome of the fetch does not change the result: the link holds what the clipboard gave
    // and is valid without a server.
    if (connect(*o, OpenHow::open) == OLE_OK) fetch_data(*o);
  }
  *out = &o->base;
  return OLE_OK;
}

// Has the file's server open it, takes the data and lets the document go. It does not use
// connected, which would leave the object connected to the file.
W16EXPORT OLESTATUS DefCreateFromFile(OLE_LPCSTR protocol, LPOLECLIENT client, OLE_LPCSTR class_name,
                                      OLE_LPCSTR file, LHCLIENTDOC doc, OLE_LPCSTR name, LPOLEOBJECT* out,
                                      OLEOPT_RENDER render, OLECLIPFORMAT format) {
  if (OLESTATUS s = check_common(protocol, client, doc, name, out, render)) return s;
  if (!name_ok(file) || !*file) return OLE_ERROR_GENERIC;
  // A class given by the container wins over the extension. With a null or empty class,
  // "SALES.CHT" gets whatever class is registered for ".CHT".
  std::string cls = class_name && *class_name ? std::string(class_name) : class_of_file(file);
  if (cls.empty() || cls.size() > kOleMaxName) return OLE_ERROR_CLASS;
  ClientObject* o = make(client, doc, name, render, format);
  o->type = OT_EMBEDDED;
  o->class_name = cls;
  o->document = file;
  // The document field holds the file only for this step: connect needs it to open the file, and
  // it is cleared below once the data has arrived.
  OLESTATUS status = connect(*o, OpenHow::open);
  if (status == OLE_OK) status = fetch_data(*o);
  if (status != OLE_OK) {
    disconnect(*o);
    free_object(o);
    return status;
  }
  // The copy is embedded: the file's document is let go again; the conversation goes with
  // it, so no close of it reaches the container.
  o->document.clear();
  disconnect(*o);
  *out = &o->base;
  // The completion still goes through the pump, as with the other creations that used a server,
  // although the object is already disconnected.
  return finish_later(*o, OLE_OK);
}

// Unlike DefCreateFromFile, this keeps both the document name and the connection, so the object
// goes on referring to the file.
W16EXPORT OLESTATUS DefCreateLinkFromFile(OLE_LPCSTR protocol, LPOLECLIENT client, OLE_LPCSTR class_name,
                                          OLE_LPCSTR file, OLE_LPCSTR item, LHCLIENTDOC doc, OLE_LPCSTR name,
                                          LPOLEOBJECT* out, OLEOPT_RENDER render, OLECLIPFORMAT format) {
  if (OLESTATUS s = check_common(protocol, client, doc, name, out, render)) return s;
  if (!name_ok(file) || !*file || (item && !name_ok(item))) return OLE_ERROR_GENERIC;
  std::string cls = class_name && *class_name ? std::string(class_name) : class_of_file(file);
  if (cls.empty() || cls.size() > kOleMaxName) return OLE_ERROR_CLASS;
  ClientObject* o = make(client, doc, name, render, format);
  o->type = OT_LINK;
  o->class_name = cls;
  o->document = file;
  // A null item is allowed and becomes an empty name, as std::string cannot be assigned from null.
  o->item = item ? item : "";
  return connected(o, OpenHow::open, out);
}

// Rebuilds an object from its record without contacting a server: the stored native data and
// picture are enough. The stream may be the container's own or the replay made by
// OleLoadFromStream, and it is read from its current position.
W16EXPORT OLESTATUS DefLoadFromStream(LPOLESTREAM stream, OLE_LPCSTR protocol, LPOLECLIENT client,
                                      LHCLIENTDOC doc, OLE_LPCSTR name, LPOLEOBJECT* out) {
  // olerender_draw only satisfies the check of the option; the real one comes from the record,
  // where decode_record has tested its range.
  if (OLESTATUS s = check_common(protocol, client, doc, name, out, olerender_draw)) return s;
  if (!stream || !stream->lpstbl) return OLE_ERROR_STREAM;
  std::optional<std::vector<uint8_t>> bytes = read_record(stream);
  if (!bytes) return OLE_ERROR_STREAM;
  std::optional<w16::ole::ObjectRecord> r =
      w16::ole::decode_record(std::span(*bytes).subspan(w16::ole::kRecordHead));
  if (!r) return OLE_ERROR_STREAM;
  w16::ole::WireData f;
  // decode_record refuses formats above 0xFFFF, so the cast loses nothing.
  f.format = uint16_t(r->render_format);
  f.name = r->render_format_name;
  // A named format is registered again here, because its number may differ from the one in the
  // session that stored the object.
  ClientObject* o = make(client, doc, name, OLEOPT_RENDER(r->render), w16::ole::format_of(f));
  o->type = LONG(r->type);
  o->class_name = r->class_name;
  o->document = r->document;
  o->item = r->item;
  o->native = std::move(r->native);
  if (r->has_picture) {
    o->has_picture = true;
    o->picture.format = CF_METAFILEPICT;
    // Both the format and this flag must be set, or block_of_data makes no picture block from the
    // data.
    o->picture.picture = true;
    o->picture.mapping_mode = int16_t(r->mapping_mode);
    o->picture.x_ext = int16_t(r->x_ext);
    o->picture.y_ext = int16_t(r->y_ext);
    o->picture.bytes = std::move(r->picture);
  }
  *out = &o->base;
  return OLE_OK;
}

// --- creation through the class's handler ---

W16EXPORT OLESTATUS OleCreate(OLE_LPCSTR protocol, LPOLECLIENT client, OLE_LPCSTR class_name, LHCLIENTDOC doc,
                              OLE_LPCSTR name, LPOLEOBJECT* out, OLEOPT_RENDER render, OLECLIPFORMAT format) {
  // The class is tested before the lookup, since a std::string cannot be made from null. Without a
  // usable class the default runs and returns the proper error, so no errors are reported here.
  CreateFn fn = class_name && name_ok(class_name) ? handler_entry<CreateFn>(class_name, "DLLCREATE") : nullptr;
  return (fn ? fn : DefCreate)(protocol, client, class_name, doc, name, out, render, format);
}

W16EXPORT OLESTATUS OleCreateFromTemplate(OLE_LPCSTR protocol, LPOLECLIENT client, OLE_LPCSTR template_name,
                                          LHCLIENTDOC doc, OLE_LPCSTR name, LPOLEOBJECT* out,
                                          OLEOPT_RENDER render, OLECLIPFORMAT format) {
  // The template's extension decides whose handler is asked, by the same rule the default uses for
  // the class.
  std::string cls = name_ok(template_name) ? class_of_file(template_name) : std::string();
  // CreateFn fits here too: the template's name stands where OleCreate passes the class, and the
  // other parameters are the same.
  CreateFn fn = cls.empty() ? nullptr : handler_entry<CreateFn>(cls, "DLLCREATEFROMTEMPLATE");
  return (fn ? fn : DefCreateFromTemplate)(protocol, client, template_name, doc, name, out, render, format);
}

W16EXPORT OLESTATUS OleCreateFromClip(OLE_LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc, OLE_LPCSTR name,
                                      LPOLEOBJECT* out, OLEOPT_RENDER render, OLECLIPFORMAT format) {
  // The class comes from OwnerLink here, while a link takes it from ObjectLink; the two formats
  // may name different things on one clipboard.
  std::string cls = clipboard_class(owner_link_format());
  ClipFn fn = cls.empty() ? nullptr : handler_entry<ClipFn>(cls, "DLLCREATEFROMCLIP");
  return (fn ? fn : DefCreateFromClip)(protocol, client, doc, name, out, render, format);
}

W16EXPORT OLESTATUS OleCreateLinkFromClip(OLE_LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc,
                                          OLE_LPCSTR name, LPOLEOBJECT* out, OLEOPT_RENDER render,
                                          OLECLIPFORMAT format) {
  std::string cls = clipboard_class(object_link_format());
  ClipFn fn = cls.empty() ? nullptr : handler_entry<ClipFn>(cls, "DLLCREATELINKFROMCLIP");
  return (fn ? fn : DefCreateLinkFromClip)(protocol, client, doc, name, out, render, format);
}

W16EXPORT OLESTATUS OleCreateFromFile(OLE_LPCSTR protocol, LPOLECLIENT client, OLE_LPCSTR class_name,
                                      OLE_LPCSTR file, LHCLIENTDOC doc, OLE_LPCSTR name, LPOLEOBJECT* out,
                                      OLEOPT_RENDER render, OLECLIPFORMAT format) {
  // The class given by the container is preferred and the file's extension is the fallback. The
  // result only selects the handler: the arguments go on unchanged, so the handler or default
  // works out the class for itself.
  std::string cls = class_name && *class_name && name_ok(class_name) ? std::string(class_name)
                    : name_ok(file)                                   ? class_of_file(file)
                                                                      : std::string();
  FileFn fn = cls.empty() ? nullptr : handler_entry<FileFn>(cls, "DLLCREATEFROMFILE");
  return (fn ? fn : DefCreateFromFile)(protocol, client, class_name, file, doc, name, out, render, format);
}

W16EXPORT OLESTATUS OleCreateLinkFromFile(OLE_LPCSTR protocol, LPOLECLIENT client, OLE_LPCSTR class_name,
                                          OLE_LPCSTR file, OLE_LPCSTR item, LHCLIENTDOC doc, OLE_LPCSTR name,
                                          LPOLEOBJECT* out, OLEOPT_RENDER render, OLECLIPFORMAT format) {
  std::string cls = class_name && *class_name && name_ok(class_name) ? std::string(class_name)
                    : name_ok(file)                                   ? class_of_file(file)
                                                                      : std::string();
  LinkFileFn fn = cls.empty() ? nullptr : handler_entry<LinkFileFn>(cls, "DLLCREATELINKFROMFILE");
  return (fn ? fn : DefCreateLinkFromFile)(protocol, client, class_name, file, item, doc, name, out, render,
                                           format);
}

// Tells a container whether OleCreateFromClip has what it needs, for example to enable a menu
// command. It makes no object and asks no handler, and it applies the same conditions as
// DefCreateFromClip, so the two should be changed together.
W16EXPORT OLESTATUS OleQueryCreateFromClip(OLE_LPCSTR protocol, OLEOPT_RENDER render, OLECLIPFORMAT) {
  if (!protocol_ok(protocol)) return OLE_ERROR_PROTOCOL;
  ClipContents c;
  if (!read_clipboard(owner_link_format(), c)) return OLE_ERROR_CLIPBOARD;
  if (!c.link || !c.has_native || (render == olerender_draw && !c.picture)) return OLE_ERROR_FORMAT;
  return OLE_OK;
}

// Only a link with a document counts, as in DefCreateLinkFromClip; the render option is ignored
// because a link may be made without a picture.
W16EXPORT OLESTATUS OleQueryLinkFromClip(OLE_LPCSTR protocol, OLEOPT_RENDER, OLECLIPFORMAT) {
  if (!protocol_ok(protocol)) return OLE_ERROR_PROTOCOL;
  ClipContents c;
  if (!read_clipboard(object_link_format(), c)) return OLE_ERROR_CLIPBOARD;
  return c.link && !c.link->document.empty() ? OLE_OK : OLE_ERROR_FORMAT;
}

// The handler depends on the class, which is known only after the record is read, and a
// container's stream offers no way back. The record is therefore read whole, checked, and handed
// on through a ReplayStream. A damaged one is refused before any handler sees it.
W16EXPORT OLESTATUS OleLoadFromStream(LPOLESTREAM stream, OLE_LPCSTR protocol, LPOLECLIENT client,
                                      LHCLIENTDOC doc, OLE_LPCSTR name, LPOLEOBJECT* out) {
  if (!out) return OLE_ERROR_GENERIC;
  *out = nullptr;
  if (!stream || !stream->lpstbl) return OLE_ERROR_STREAM;
  std::optional<std::vector<uint8_t>> bytes = read_record(stream);
  if (!bytes) return OLE_ERROR_STREAM;
  std::optional<w16::ole::ObjectRecord> r =
      w16::ole::decode_record(std::span(*bytes).subspan(w16::ole::kRecordHead));
  if (!r) return OLE_ERROR_STREAM;
  // The replay and the bytes it points to are locals, so a handler may use the stream during the
  // call but must not keep it.
  ReplayStream replay{{&g_replay_methods}, &*bytes, 0};
  LoadFn fn = handler_entry<LoadFn>(r->class_name, "DLLLOADFROMSTREAM");
  return (fn ? fn : DefLoadFromStream)(&replay.stream, protocol, client, doc, name, out);
}

// --- calls on an object, through its method table ---

#define THROUGH(object, slot, ...) \
  (live(object) ? (object)->lpvtbl->slot(object, ##__VA_ARGS__) : OLESTATUS(OLE_ERROR_OBJECT))

// Each call below tests the object with live before touching its method table, so a null or
// already deleted object gives OLE_ERROR_OBJECT. Going through the table lets a handler that puts
// its own methods there see the call first.
W16EXPORT OLESTATUS OleSaveToStream(LPOLEOBJECT o, LPOLESTREAM s) { return THROUGH(o, SaveToStream, s); }
W16EXPORT OLESTATUS OleDraw(LPOLEOBJECT o, HDC dc, const RECT* b, const RECT* wb, HDC f) {
  return THROUGH(o, Draw, dc, b, wb, f);
}
W16EXPORT OLESTATUS OleQueryBounds(LPOLEOBJECT o, RECT* r) { return THROUGH(o, QueryBounds, r); }
W16EXPORT OLESTATUS OleActivate(LPOLEOBJECT o, UINT verb, BOOL show, BOOL focus, HWND w, const RECT* r) {
  return THROUGH(o, Activate, verb, show, focus, w, r);
}
W16EXPORT OLESTATUS OleClose(LPOLEOBJECT o) { return THROUGH(o, Close); }
// The object may be gone when this returns, so nothing here touches it after the call.
W16EXPORT OLESTATUS OleDelete(LPOLEOBJECT o) { return THROUGH(o, Delete); }
W16EXPORT OLESTATUS OleRelease(LPOLEOBJECT o) { return THROUGH(o, Release); }
W16EXPORT OLESTATUS OleSetHostNames(LPOLEOBJECT o, OLE_LPCSTR c, OLE_LPCSTR d) {
  return THROUGH(o, SetHostNames, c, d);
}
W16EXPORT OLESTATUS OleSetBounds(LPOLEOBJECT o, const RECT* r) { return THROUGH(o, SetBounds, r); }
W16EXPORT OLESTATUS OleGetData(LPOLEOBJECT o, OLECLIPFORMAT f, HANDLE* h) { return THROUGH(o, GetData, f, h); }
W16EXPORT OLESTATUS OleQueryType(LPOLEOBJECT o, LONG* t) { return THROUGH(o, QueryType, t); }
W16EXPORT OLESTATUS OleQueryReleaseStatus(LPOLEOBJECT o) { return THROUGH(o, QueryReleaseStatus); }
W16EXPORT OLESTATUS OleQueryReleaseError(LPOLEOBJECT o) { return THROUGH(o, QueryReleaseError); }
