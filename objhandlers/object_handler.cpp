// The object handlers KVSSHD (spreadsheet objects, class KVSS) and KVCTHD (chart objects,
// class KVChart), built from this one source: they let any container draw its objects
// from their Native data through the server module's OBJDRAW and OBJQUERYBOUNDS, without
// the server's windows.
//
// The handler runs in the container's process. Binding finds the server module there, or
// has the frame load it (a frame running anywhere in the session is sent FM_SERVERSTATE),
// or starts the server from the registration database, and then loads the module library
// from the program's folder into this process and binds its two entries: drawing needs
// only the Native data.
#include <module_protocol.h>
#include <w16/ole.h>
#include <w16/shellapi.h>
#include <w16/windows.h>
#include <w16/winexec.h>

#include <cstring>
#include <string>

namespace objhandler {

struct Traits {
  const char* server_module;
  const char* registry_key;
  WPARAM server_state_code;
  bool registers_object_link;
  bool link_from_file_as_native;
};

#if KV_HANDLER_CHART
constexpr Traits kTraits = {"KVCHRT", "KVChart\\protocol\\StdFileEditing", SERVER_LOAD_CHART, false, true};
#else
constexpr Traits kTraits = {"KVSS", "KVSS\\protocol\\StdFileEditing", SERVER_LOAD_SHEET, true, false};
#endif

// The registry's command line is read into at most this many bytes.
constexpr LONG kMaxServerCommand = 250;
constexpr char kEmbedding[] = " -Embedding";

using ServerDraw = int (*)(HGLOBAL, HDC, const RECT*, const RECT*, HDC);
using ServerBounds = int (*)(HGLOBAL, RECT*);

struct HandlerState {
  HINSTANCE instance = 0;
  bool bound = false;
  ServerDraw server_draw = nullptr;
  ServerBounds server_bounds = nullptr;
  HINSTANCE loaded = 0;  // the server module, when this handler loaded it
  OLECLIPFORMAT native_format = 0;
  OLEOBJECTVTBL saved{};
  OLEOBJECTVTBL patched{};
};

HandlerState& state() {
  static HandlerState s;
  return s;
}

OLESTATUS own_draw(LPOLEOBJECT, HDC, const RECT*, const RECT*, HDC);
OLESTATUS own_query_bounds(LPOLEOBJECT, RECT*);

// Starts the server from its registered command line; a line that does not fit with the
// switch is refused, never cut.
bool start_server() {
  char command[kMaxServerCommand + sizeof kEmbedding] = {};
  LONG length = kMaxServerCommand;
  std::string key = std::string(kTraits.registry_key) + "\\server";
  if (RegQueryValue(HKEY_CLASSES_ROOT, key.c_str(), command, &length) != ERROR_SUCCESS) return false;
  size_t n = strnlen(command, kMaxServerCommand);
  if (n == 0 || n + sizeof kEmbedding > size_t(kMaxServerCommand)) return false;
  std::memcpy(command + n, kEmbedding, sizeof kEmbedding);
  // Every answer from 32 up is a started program; 32 itself is one too.
  return WinExec(command, SW_HIDE) >= 32;
}

bool bind() {
  HandlerState& s = state();
  HMODULE module = GetModuleHandle(kTraits.server_module);
  if (!module) {
    if (HWND frame = FindWindow("KAVELDOR", nullptr)) {
      SendMessage(frame, FM_SERVERSTATE, kTraits.server_state_code, 0);
    } else if (!start_server()) {
      return false;
    }
    HINSTANCE h = LoadLibrary(kTraits.server_module);
    if (h < 32) return false;
    s.loaded = h;
    module = h;
  }
  auto draw = reinterpret_cast<ServerDraw>(GetProcAddress(module, "OBJDRAW"));
  auto bounds = reinterpret_cast<ServerBounds>(GetProcAddress(module, "OBJQUERYBOUNDS"));
  if (!draw || !bounds) return false;
  s.server_draw = draw;
  s.server_bounds = bounds;
  s.native_format = RegisterClipboardFormat("Native");
  if (kTraits.registers_object_link) RegisterClipboardFormat("ObjectLink");
  s.bound = true;
  return true;
}

void bind_when_unbound() {
  if (!state().bound) bind();
}

// A new object takes the patched table: its own methods, with Draw and QueryBounds ours.
OLESTATUS patched(OLESTATUS status, LPOLEOBJECT* out) {
  HandlerState& s = state();
  if ((status == OLE_OK || status == OLE_WAIT_FOR_RELEASE) && s.bound && out && *out && (*out)->lpvtbl) {
    if ((*out)->lpvtbl != &s.patched) s.saved = *(*out)->lpvtbl;
    s.patched = s.saved;
    s.patched.Draw = own_draw;
    s.patched.QueryBounds = own_query_bounds;
    (*out)->lpvtbl = &s.patched;
  }
  return status;
}

HANDLE native_of(LPOLEOBJECT object) {
  HandlerState& s = state();
  HANDLE native = 0;
  if (!s.saved.GetData || s.saved.GetData(object, s.native_format, &native) != OLE_OK) return 0;
  return native;
}

OLESTATUS own_draw(LPOLEOBJECT object, HDC dc, const RECT* bounds, const RECT* window_bounds, HDC format) {
  bind_when_unbound();
  HandlerState& s = state();
  if (s.bound) {
    if (HANDLE native = native_of(object)) {
      // A server that drew nothing (its data refused) leaves the picture to the default.
      if (s.server_draw(native, dc, bounds, window_bounds, format) == OLE_OK) return OLE_OK;
    }
  }
  return s.saved.Draw ? s.saved.Draw(object, dc, bounds, window_bounds, format) : OLE_ERROR_GENERIC;
}

OLESTATUS own_query_bounds(LPOLEOBJECT object, RECT* rect) {
  bind_when_unbound();
  HandlerState& s = state();
  if (s.bound) {
    if (HANDLE native = native_of(object)) {
      if (s.server_bounds(native, rect) == OLE_OK) return OLE_OK;
    }
  }
  return s.saved.QueryBounds ? s.saved.QueryBounds(object, rect) : OLE_ERROR_GENERIC;
}

}  // namespace objhandler

using namespace objhandler;

extern "C" {

W16EXPORT int LIBMAIN(HINSTANCE instance, WORD, WORD, LPSTR) {
  state().instance = instance;
  // Asking a frame in another process for the module crosses the session as a number.
  w16_register_number_message(FM_SERVERSTATE);
  return 1;
}

W16EXPORT int WEP(int) {
  HandlerState& s = state();
  s.bound = false;
  if (s.loaded) {
    HINSTANCE loaded = s.loaded;
    s.loaded = 0;
    FreeLibrary(loaded);
  }
  return 1;
}

W16EXPORT OLESTATUS DRAW(LPOLEOBJECT object, HDC dc, const RECT* bounds, const RECT* window_bounds, HDC format) {
  return own_draw(object, dc, bounds, window_bounds, format);
}

W16EXPORT OLESTATUS QUERYBOUNDS(LPOLEOBJECT object, RECT* rect) { return own_query_bounds(object, rect); }

#if KV_HANDLER_CHART
W16EXPORT void RELOADCHART(void) { state().bound = false; }
#else
W16EXPORT void RELOADSS(void) { state().bound = false; }
#endif

W16EXPORT OLESTATUS DLLCREATE(OLE_LPCSTR protocol, LPOLECLIENT client, OLE_LPCSTR class_name, LHCLIENTDOC doc,
                              OLE_LPCSTR name, LPOLEOBJECT* out, OLEOPT_RENDER render, OLECLIPFORMAT format) {
  bind_when_unbound();
  return patched(DefCreate(protocol, client, class_name, doc, name, out, render, format), out);
}

W16EXPORT OLESTATUS DLLCREATEFROMCLIP(OLE_LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc, OLE_LPCSTR name,
                                      LPOLEOBJECT* out, OLEOPT_RENDER render, OLECLIPFORMAT format) {
  bind_when_unbound();
  return patched(DefCreateFromClip(protocol, client, doc, name, out, render, format), out);
}

W16EXPORT OLESTATUS DLLCREATEFROMFILE(OLE_LPCSTR protocol, LPOLECLIENT client, OLE_LPCSTR class_name,
                                      OLE_LPCSTR file, LHCLIENTDOC doc, OLE_LPCSTR name, LPOLEOBJECT* out,
                                      OLEOPT_RENDER render, OLECLIPFORMAT format) {
  bind_when_unbound();
  return patched(DefCreateFromFile(protocol, client, class_name, file, doc, name, out, render, format), out);
}

W16EXPORT OLESTATUS DLLCREATEFROMTEMPLATE(OLE_LPCSTR protocol, LPOLECLIENT client, OLE_LPCSTR template_name,
                                          LHCLIENTDOC doc, OLE_LPCSTR name, LPOLEOBJECT* out,
                                          OLEOPT_RENDER render, OLECLIPFORMAT format) {
  bind_when_unbound();
  return patched(DefCreateFromTemplate(protocol, client, template_name, doc, name, out, render, format), out);
}

// A link made from the clipboard keeps the Native data, which drawing needs.
W16EXPORT OLESTATUS DLLCREATELINKFROMCLIP(OLE_LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc,
                                          OLE_LPCSTR name, LPOLEOBJECT* out, OLEOPT_RENDER, OLECLIPFORMAT) {
  bind_when_unbound();
  OLECLIPFORMAT native = RegisterClipboardFormat("Native");
  return patched(DefCreateLinkFromClip(protocol, client, doc, name, out, olerender_format, native), out);
}

W16EXPORT OLESTATUS DLLCREATELINKFROMFILE(OLE_LPCSTR protocol, LPOLECLIENT client, OLE_LPCSTR class_name,
                                          OLE_LPCSTR file, OLE_LPCSTR item, LHCLIENTDOC doc, OLE_LPCSTR name,
                                          LPOLEOBJECT* out, OLEOPT_RENDER render, OLECLIPFORMAT format) {
  bind_when_unbound();
  if (kTraits.link_from_file_as_native) {
    render = olerender_format;
    format = RegisterClipboardFormat("Native");
  }
  return patched(DefCreateLinkFromFile(protocol, client, class_name, file, item, doc, name, out, render, format),
                 out);
}

W16EXPORT OLESTATUS DLLLOADFROMSTREAM(LPOLESTREAM stream, OLE_LPCSTR protocol, LPOLECLIENT client,
                                      LHCLIENTDOC doc, OLE_LPCSTR name, LPOLEOBJECT* out) {
  bind_when_unbound();
  return patched(DefLoadFromStream(stream, protocol, client, doc, name, out), out);
}

}  // extern "C"
