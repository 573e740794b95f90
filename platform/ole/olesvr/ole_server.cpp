// OLESVR: a server's classes and documents, made known to the session, and the containers
// that hold its objects, each reached through a conversation.
//
// A container that opens a document gets a holder here: the client record the server's
// document is given with its object, whose CallBack carries notifications back to the
// container. A revoked document is released (the server's document Release) once its last
// holder has let go or gone; the server's own Release follows when no container holds any
// of its documents any more, and after OleRevokeServer once no document is left.
//
// A program started for embedding may never be reached: a container's object handler can
// start it only to draw in its own process. Such a server is given its Release once it has
// waited a while (W16_OLE_IDLE milliseconds) with no container having opened a document of
// it, so that the program can end instead of staying hidden where the user cannot close it;
// the wait lets an activation that follows a load find it still running. The wait is one
// of real time: on a clock that moves only when the program waits, it would be over at
// once, so there the program is left to whoever started it.
#include <w16/ole.h>
#include <w16/windows.h>

#include "kernel/program_run.h"
#include "ole/conversation.h"
#include "ole/ole_blocks.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace olesvr {

using w16::ole::ConversationId;
using w16::ole::WireData;
using w16::ole::WireMessage;
using w16::ole::WireOp;

struct Server {
  std::string class_name;
  LPOLESERVER server = nullptr;
  bool revoked = false;
  bool reached = false;  // a container opened a document of it
};

struct Document {
  LHSERVER server = 0;
  std::string name;
  LPOLESERVERDOC doc = nullptr;
  bool revoked = false;
};

// The client record a server's document is given: its CallBack reaches the container.
struct Holder {
  OLECLIENT client;  // first: the server sees only this
  uint32_t id = 0;
  LHSERVERDOC document = 0;
  ConversationId conversation = 0;
  uint32_t container_object = 0;
  LPOLEOBJECT object = nullptr;
};

struct State {
  std::map<LHSERVER, Server> servers;
  std::map<LHSERVERDOC, Document> documents;
  std::map<uint32_t, Holder*> holders;
  uint32_t next_handle = 1;
  bool side_set = false;
  UINT idle_timer = 0;
};

State& state() {
  static State s;
  return s;
}

uint32_t new_handle() { return state().next_handle++; }

Server* server_of(LHSERVER h) {
  auto it = state().servers.find(h);
  return it == state().servers.end() ? nullptr : &it->second;
}

Document* document_of(LHSERVERDOC h) {
  auto it = state().documents.find(h);
  return it == state().documents.end() ? nullptr : &it->second;
}

Holder* holder_of(uint32_t id) {
  auto it = state().holders.find(id);
  return it == state().holders.end() ? nullptr : it->second;
}

bool held(LHSERVERDOC doc) {
  for (auto& [id, h] : state().holders)
    if (h->document == doc) return true;
  return false;
}

bool server_held(LHSERVER server) {
  for (auto& [id, h] : state().holders)
    if (Document* d = document_of(h->document); d && d->server == server) return true;
  return false;
}

bool has_documents(LHSERVER server) {
  for (auto& [h, d] : state().documents)
    if (d.server == server) return true;
  return false;
}

void release_server(LHSERVER h) {
  Server* s = server_of(h);
  if (!s) return;
  LPOLESERVER server = s->server;
  if (s->revoked) {
    w16::ole::withdraw(w16::ole::NameKind::class_name, s->class_name);
    state().servers.erase(h);
  }
  server->lpvtbl->Release(server);
}

// After a holder went: a revoked document with none left is released, and a server none
// of whose documents is held any more is told so.
void after_letting_go(LHSERVERDOC doc) {
  Document* d = document_of(doc);
  if (!d) return;
  LHSERVER server = d->server;
  if (d->revoked && !held(doc)) {
    LPOLESERVERDOC sd = d->doc;
    state().documents.erase(doc);
    sd->lpvtbl->Release(sd);
  }
  Server* s = server_of(server);
  if (s && !server_held(server) && (!s->revoked || !has_documents(server))) release_server(server);
}

void drop_holder(uint32_t id) {
  Holder* h = holder_of(id);
  if (!h) return;
  state().holders.erase(id);
  LHSERVERDOC doc = h->document;
  LPOLEOBJECT object = h->object;
  delete h;
  if (object) object->lpvtbl->Release(object);
  after_letting_go(doc);
}

// The object's current data, as a notice carries it to the container.
void add_data(WireMessage& m, LPOLEOBJECT object, OLECLIPFORMAT format) {
  HANDLE block = 0;
  if (object->lpvtbl->GetData(object, format, &block) != OLE_OK || !block) return;
  if (std::optional<WireData> d = w16::ole::data_of_block(format, block)) m.data.push_back(std::move(*d));
  w16::ole::free_block(format, block);
}

void notify(Holder& h, OLE_NOTIFICATION what, const std::string* new_name = nullptr) {
  WireMessage m;
  m.op = WireOp::notify;
  m.target = h.container_object;
  m.numbers[0] = what;
  if (new_name) m.names.push_back(*new_name);
  if (h.object && (what == OLE_CHANGED || what == OLE_SAVED)) {
    add_data(m, h.object, RegisterClipboardFormat("Native"));
    add_data(m, h.object, CF_METAFILEPICT);
  }
  w16::ole::notify(h.conversation, std::move(m));
}

int callback(LPOLECLIENT client, OLE_NOTIFICATION what, LPOLEOBJECT) {
  auto* h = reinterpret_cast<Holder*>(client);
  if (!holder_of(h->id)) return FALSE;
  notify(*h, what);
  return TRUE;
}

OLECLIENTVTBL g_client_methods = {callback};

std::vector<Holder*> holders_of(LHSERVERDOC doc) {
  std::vector<Holder*> out;
  for (auto& [id, h] : state().holders)
    if (h->document == doc) out.push_back(h);
  return out;
}

Server* server_of_class(const std::string& class_name, LHSERVER& handle) {
  for (auto& [h, s] : state().servers)
    if (!s.revoked && lstrcmpi(s.class_name.c_str(), class_name.c_str()) == 0) {
      handle = h;
      return &s;
    }
  return nullptr;
}

LHSERVERDOC document_named(const std::string& name) {
  for (auto& [h, d] : state().documents)
    if (!d.revoked && lstrcmpi(d.name.c_str(), name.c_str()) == 0) return h;
  return 0;
}

uint32_t add_holder(LHSERVERDOC doc, ConversationId conversation) {
  if (Document* d = document_of(doc))
    if (Server* s = server_of(d->server)) s->reached = true;
  auto* h = new Holder;
  h->client.lpvtbl = &g_client_methods;
  h->id = new_handle();
  h->document = doc;
  h->conversation = conversation;
  state().holders[h->id] = h;
  return h->id;
}

// open_document: names class, document, template; numbers[0] how it opens. The reply's
// target is the container's holder of the document.
WireMessage open_document(ConversationId conversation, const WireMessage& q) {
  WireMessage reply;
  auto name = [&](size_t i) { return i < q.names.size() ? q.names[i] : std::string(); };
  std::string class_name = name(0), doc_name = name(1), template_name = name(2);
  LHSERVER server_handle = 0;
  Server* s = server_of_class(class_name, server_handle);
  auto how = w16::ole::OpenHow(q.numbers[0]);
  LHSERVERDOC existing = how == w16::ole::OpenHow::open ? document_named(doc_name) : 0;
  if (existing) {
    reply.target = add_holder(existing, conversation);
    return reply;
  }
  if (!s) {
    reply.numbers[0] = OLE_ERROR_CLASS;
    return reply;
  }
  LHSERVERDOC handle = new_handle();
  LPOLESERVERDOC doc = nullptr;
  LPOLESERVER server = s->server;
  OLESTATUS status = OLE_ERROR_GENERIC;
  switch (how) {
    case w16::ole::OpenHow::create:
      status = server->lpvtbl->Create(server, handle, class_name.c_str(), doc_name.c_str(), &doc);
      break;
    case w16::ole::OpenHow::create_from_template:
      status = server->lpvtbl->CreateFromTemplate(server, handle, class_name.c_str(), doc_name.c_str(),
                                                  template_name.c_str(), &doc);
      break;
    case w16::ole::OpenHow::edit:
      status = server->lpvtbl->Edit(server, handle, class_name.c_str(), doc_name.c_str(), &doc);
      break;
    case w16::ole::OpenHow::open:
      status = server->lpvtbl->Open(server, handle, doc_name.c_str(), &doc);
      break;
  }
  if (status == OLE_OK && !doc) status = OLE_ERROR_GENERIC;
  reply.numbers[0] = status;
  if (status != OLE_OK) return reply;
  // The server may have registered the document itself meanwhile (a file it opened).
  if (!document_of(handle)) state().documents[handle] = Document{server_handle, doc_name, doc, false};
  if (how == w16::ole::OpenHow::open) w16::ole::publish(w16::ole::NameKind::document, doc_name);
  reply.target = add_holder(handle, conversation);
  return reply;
}

WireMessage answer(ConversationId conversation, const WireMessage& q) {
  WireMessage reply;
  if (q.op == WireOp::open_document) return open_document(conversation, q);
  Holder* h = holder_of(q.target);
  if (!h || h->conversation != conversation) {
    reply.numbers[0] = OLE_ERROR_HANDLE;
    return reply;
  }
  Document* d = document_of(h->document);
  if (!d) {
    reply.numbers[0] = OLE_ERROR_NOT_OPEN;
    return reply;
  }
  LPOLESERVERDOC doc = d->doc;
  OLESTATUS status = OLE_OK;
  switch (q.op) {
    case WireOp::get_object: {
      std::string item = q.names.empty() ? std::string() : q.names[0];
      h->container_object = uint32_t(q.numbers[0]);
      LPOLEOBJECT object = nullptr;
      status = doc->lpvtbl->GetObject(doc, item.c_str(), &object, &h->client);
      if (status == OLE_OK && !object) status = OLE_ERROR_OBJECT;
      if (status == OLE_OK) h->object = object;
      break;
    }
    case WireOp::get_data: {
      OLECLIPFORMAT format = q.data.empty() ? 0 : w16::ole::format_of(q.data[0]);
      HANDLE block = 0;
      if (!h->object) {
        status = OLE_ERROR_OBJECT;
      } else if (!format) {
        status = OLE_ERROR_FORMAT;
      } else {
        status = h->object->lpvtbl->GetData(h->object, format, &block);
        if (status == OLE_OK) {
          std::optional<WireData> data = block ? w16::ole::data_of_block(format, block) : std::nullopt;
          if (data) reply.data.push_back(std::move(*data));
          else status = OLE_ERROR_MEMORY;
        }
        w16::ole::free_block(format, block);
      }
      break;
    }
    case WireOp::set_data: {
      OLECLIPFORMAT format = q.data.empty() ? 0 : w16::ole::format_of(q.data[0]);
      HANDLE block = q.data.empty() ? 0 : w16::ole::block_of_data(q.data[0]);
      if (!h->object) status = OLE_ERROR_OBJECT;
      else if (!format || !block) status = OLE_ERROR_FORMAT;
      else status = h->object->lpvtbl->SetData(h->object, format, block);  // the block is the server's now
      if (status == OLE_ERROR_OBJECT || (status == OLE_ERROR_FORMAT && (!format || !block)))
        w16::ole::free_block(format, block);
      break;
    }
    case WireOp::do_verb:
      status = h->object ? h->object->lpvtbl->DoVerb(h->object, UINT(q.numbers[0]), BOOL(q.numbers[1]),
                                                     BOOL(q.numbers[2]))
                         : OLE_ERROR_OBJECT;
      break;
    case WireOp::set_host_names: {
      std::string client = q.names.size() > 0 ? q.names[0] : "", name = q.names.size() > 1 ? q.names[1] : "";
      status = doc->lpvtbl->SetHostNames(doc, client.c_str(), name.c_str());
      break;
    }
    case WireOp::set_dimensions: {
      RECT r{int16_t(q.numbers[0]), int16_t(q.numbers[1]), int16_t(q.numbers[2]), int16_t(q.numbers[3])};
      status = doc->lpvtbl->SetDocDimensions(doc, &r);
      break;
    }
    case WireOp::close_document:
      status = doc->lpvtbl->Close(doc);
      break;
    default:
      status = OLE_ERROR_PROTOCOL;
      break;
  }
  reply.numbers[0] = status;
  return reply;
}

void notice(ConversationId conversation, const WireMessage& m) {
  if (m.op != WireOp::release_object) return;
  Holder* h = holder_of(m.target);
  if (h && h->conversation == conversation) drop_holder(h->id);
}

// A container gone: whatever it held counts as released.
void gone(ConversationId conversation) {
  std::vector<uint32_t> ids;
  for (auto& [id, h] : state().holders)
    if (h->conversation == conversation) ids.push_back(id);
  for (uint32_t id : ids) drop_holder(id);
}

// How long a program started for embedding waits for its first container.
constexpr int kIdleDefaultMs = 20000;
constexpr int kIdleMaxMs = 3600000;

int idle_ms() {
  const char* v = std::getenv("W16_OLE_IDLE");
  if (!v || !*v) return kIdleDefaultMs;
  int ms = 0;
  const char* end = v + std::strlen(v);
  auto [at, ec] = std::from_chars(v, end, ms);
  if (ec != std::errc() || at != end || ms < 1 || ms > kIdleMaxMs) return kIdleDefaultMs;
  return ms;
}

// The wait is over: every server no container has reached hears that nothing holds it.
// A Release may end others on the way (the program revokes the rest as it closes), so
// each is looked up again before it is told.
void idle_over(HWND, UINT, UINT id, DWORD) {
  KillTimer(0, id);
  if (state().idle_timer == id) state().idle_timer = 0;
  std::vector<LHSERVER> unreached;
  for (auto& [h, s] : state().servers)
    if (!s.revoked && !s.reached) unreached.push_back(h);
  for (LHSERVER h : unreached) {
    Server* s = server_of(h);
    if (!s || s->revoked || s->reached || server_held(h)) continue;
    s->reached = true;  // told once; a container that comes later is served as ever
    release_server(h);
  }
}

void wait_for_first_container() {
  if (state().idle_timer || !w16::kernel::started_for_embedding() || !w16::kernel::clock_follows_real_time()) return;
  state().idle_timer = SetTimer(0, 0, UINT(idle_ms()), idle_over);
}

void listen_once() {
  if (state().side_set) return;
  state().side_set = true;
  w16::ole::set_server_side({answer, notice, gone});
}

}  // namespace olesvr

using namespace olesvr;

// The library goes: nothing of it stays published or reachable from the layer.
W16EXPORT int WEP(int) {
  for (auto& [h, s] : state().servers) w16::ole::withdraw(w16::ole::NameKind::class_name, s.class_name);
  for (auto& [h, d] : state().documents) w16::ole::withdraw(w16::ole::NameKind::document, d.name);
  for (auto& [id, h] : state().holders) {
    w16::ole::hang_up(h->conversation);
    delete h;
  }
  state().holders.clear();
  state().servers.clear();
  state().documents.clear();
  if (state().side_set) w16::ole::set_server_side({});
  state().side_set = false;
  if (state().idle_timer) KillTimer(0, state().idle_timer);
  state().idle_timer = 0;
  return 1;
}

W16EXPORT OLESTATUS OleRegisterServer(OLE_LPCSTR class_name, LPOLESERVER server, LHSERVER* out,
                                      HINSTANCE, OLE_SERVER_USE) {
  if (!class_name || !*class_name || !server || !server->lpvtbl || !out) return OLE_ERROR_GENERIC;
  if (lstrlen(class_name) > kOleMaxName) return OLE_ERROR_CLASS;
  listen_once();
  LHSERVER h = new_handle();
  state().servers[h] = Server{class_name, server, false};
  w16::ole::publish(w16::ole::NameKind::class_name, class_name);
  *out = h;
  wait_for_first_container();
  return OLE_OK;
}

W16EXPORT OLESTATUS OleRevokeServer(LHSERVER handle) {
  Server* s = server_of(handle);
  if (!s || s->revoked) return OLE_ERROR_HANDLE;
  s->revoked = true;
  w16::ole::withdraw(w16::ole::NameKind::class_name, s->class_name);
  std::vector<LHSERVERDOC> open;
  for (auto& [h, d] : state().documents)
    if (d.server == handle && !d.revoked) open.push_back(h);
  for (LHSERVERDOC h : open) OleRevokeServerDoc(h);
  if (!server_of(handle)) return OLE_OK;  // released meanwhile
  if (has_documents(handle)) return OLE_WAIT_FOR_RELEASE;
  release_server(handle);
  return OLE_OK;
}

W16EXPORT OLESTATUS OleRegisterServerDoc(LHSERVER server, OLE_LPCSTR name, LPOLESERVERDOC doc,
                                         LHSERVERDOC* out) {
  Server* s = server_of(server);
  if (!s || s->revoked || !doc || !out) return OLE_ERROR_HANDLE;
  if (!name || lstrlen(name) > kOleMaxName) return OLE_ERROR_GENERIC;
  LHSERVERDOC h = new_handle();
  state().documents[h] = Document{server, name, doc, false};
  w16::ole::publish(w16::ole::NameKind::document, name);
  *out = h;
  return OLE_OK;
}

W16EXPORT OLESTATUS OleRevokeServerDoc(LHSERVERDOC handle) {
  Document* d = document_of(handle);
  if (!d || d->revoked) return OLE_ERROR_HANDLE;
  d->revoked = true;
  if (document_named(d->name) == 0) w16::ole::withdraw(w16::ole::NameKind::document, d->name);
  std::vector<Holder*> holders = holders_of(handle);
  if (holders.empty()) {
    LPOLESERVERDOC doc = d->doc;
    state().documents.erase(handle);
    doc->lpvtbl->Release(doc);
    return OLE_OK;
  }
  for (Holder* h : holders) notify(*h, OLE_CLOSED);
  return OLE_WAIT_FOR_RELEASE;
}

W16EXPORT OLESTATUS OleRenameServerDoc(LHSERVERDOC handle, OLE_LPCSTR name) {
  Document* d = document_of(handle);
  if (!d || d->revoked) return OLE_ERROR_HANDLE;
  if (!name || lstrlen(name) > kOleMaxName) return OLE_ERROR_GENERIC;
  std::string old = d->name;
  d->name = name;
  if (document_named(old) == 0) w16::ole::withdraw(w16::ole::NameKind::document, old);
  w16::ole::publish(w16::ole::NameKind::document, d->name);
  std::string renamed = d->name;
  for (Holder* h : holders_of(handle)) notify(*h, OLE_RENAMED, &renamed);
  return OLE_OK;
}

W16EXPORT OLESTATUS OleSavedServerDoc(LHSERVERDOC handle) {
  Document* d = document_of(handle);
  if (!d || d->revoked) return OLE_ERROR_HANDLE;
  for (Holder* h : holders_of(handle)) notify(*h, OLE_SAVED);
  return OLE_OK;
}
