// An object's server: found where the session publishes its document or class, else
// started from the registration database's command line with " -Embedding", and what it
// sends back (changes, saves, renames, closes) applied to the object.
#include "olecli/client_object.h"

#include <w16/shellapi.h>
#include <w16/windows.h>
#include <w16/winexec.h>

#include "ole/ole_blocks.h"
#include "shell/win_exec.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace olecli {

namespace {

using w16::ole::NameKind;
using w16::ole::OpenHow;
using w16::ole::WireMessage;
using w16::ole::WireOp;

// How long a started server has to make its class known.
constexpr int kLaunchWaitMs = 30000;
// The registry's command lines are read into a buffer of this size, " -Embedding" included.
constexpr LONG kCommandLineBuffer = 256;
// Servers found ending, one after another, before the open is given up.
constexpr int kOpenAttempts = 3;

std::optional<std::string> server_command(const std::string& class_name) {
  char value[kCommandLineBuffer];
  LONG length = sizeof value;
  std::string key = class_name + "\\protocol\\StdFileEditing\\server";
  if (RegQueryValue(HKEY_CLASSES_ROOT, key.c_str(), value, &length) != ERROR_SUCCESS) return std::nullopt;
  std::string command(value, strnlen(value, sizeof value));
  const std::string switch_text = " -Embedding";
  // A command line that does not fit with the switch is refused, never cut.
  if (command.empty() || command.size() + switch_text.size() >= size_t(kCommandLineBuffer)) return std::nullopt;
  return command + switch_text;
}

// Lets the started server run its start-up while this process goes on serving its own
// windows and the session.
void pump_a_while() {
  MSG msg;
  for (int i = 0; i < 16 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

w16::ole::ConversationId class_server(const std::string& class_name, OLESTATUS& status) {
  if (w16::ole::ConversationId c = w16::ole::converse_with(NameKind::class_name, class_name)) return c;
  std::optional<std::string> command = server_command(class_name);
  if (!command) {
    status = OLE_ERROR_LAUNCH;
    return 0;
  }
  // A server this process started already and that still runs (the class's object
  // handler starts it before the default it forwards to gets here) is waited for, not
  // started a second time: a second server would serve nobody and never end. Should that
  // one end without serving the class, the server is started after all.
  bool started = false;
  auto start = [&] {
    started = true;
    return WinExec(command->c_str(), SW_HIDE) >= 32;
  };
  if (!w16::shell::still_running(*command) && !start()) {
    status = OLE_ERROR_LAUNCH;
    return 0;
  }
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLaunchWaitMs);
  w16::ole::ConversationId c = 0;
  while (!c && std::chrono::steady_clock::now() < deadline) {
    pump_a_while();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c = w16::ole::converse_with(NameKind::class_name, class_name);
    if (!c && !started && !w16::shell::still_running(*command) && !start()) break;
  }
  SetCursor(old);
  if (!c) status = OLE_ERROR_LAUNCH;
  return c;
}

OLESTATUS status_of(const std::optional<WireMessage>& reply) {
  return reply ? OLESTATUS(reply->numbers[0]) : OLE_ERROR_COMM;
}

void apply_data(ClientObject& o, const WireMessage& m) {
  for (const w16::ole::WireData& d : m.data) {
    OLECLIPFORMAT format = w16::ole::format_of(d);
    if (format == native_format() && !d.picture) {
      o.native = d.bytes;
    } else if (format == CF_METAFILEPICT && d.picture) {
      o.picture = d;
      o.has_picture = true;
    }
  }
  drop_blocks(o);
}

void let_go(ClientObject& o) {
  if (o.holder) {
    WireMessage m;
    m.op = WireOp::release_object;
    m.target = o.holder;
    w16::ole::notify(o.conversation, m);
  }
  if (o.conversation) w16::ole::hang_up(o.conversation);
  o.conversation = 0;
  o.holder = 0;
}

void tell(ClientObject& o, OLE_NOTIFICATION what) {
  if (o.client) o.client->lpvtbl->CallBack(o.client, what, &o.base);
}

void notice(w16::ole::ConversationId conversation, const WireMessage& m) {
  if (m.op != WireOp::notify) return;
  ClientObject* o = by_id(m.target);
  if (!o || o->conversation != conversation) return;
  uint32_t id = o->id;
  switch (m.numbers[0]) {
    case OLE_CHANGED:
    case OLE_SAVED:
      apply_data(*o, m);
      tell(*o, OLE_NOTIFICATION(m.numbers[0]));
      break;
    case OLE_RENAMED:
      if (!m.names.empty() && o->type == OT_LINK) o->document = m.names[0];
      tell(*o, OLE_RENAMED);
      break;
    case OLE_CLOSED:
      let_go(*o);
      if (by_id(id)) tell(*o, OLE_CLOSED);
      break;
    default:
      break;
  }
}

// A server gone: its objects keep their data and hear that it closed.
void gone(w16::ole::ConversationId conversation) {
  for (uint32_t id : object_ids()) {
    ClientObject* o = by_id(id);
    if (!o || o->conversation != conversation) continue;
    o->conversation = 0;
    o->holder = 0;
    tell(*o, OLE_CLOSED);
  }
}

bool& listening() {
  static bool on = false;
  return on;
}

// The server's document opened for the object over a conversation of its own; 0 with
// the status when none could be. A server found while it was ending (it went before it
// answered, or it no longer serves the class) is no failure: the document is asked of the
// server that now serves the class, started anew when none does.
w16::ole::ConversationId open_document(ClientObject& o, OpenHow how, const std::string& template_name,
                                       std::optional<WireMessage>& reply, OLESTATUS& status) {
  WireMessage q;
  q.op = WireOp::open_document;
  q.numbers[0] = int32_t(how);
  std::string doc_name = how == OpenHow::open ? o.document : o.object_name;
  q.names = {o.class_name, doc_name, template_name};
  for (int attempt = 1;; ++attempt) {
    status = OLE_OK;
    w16::ole::ConversationId c = 0;
    if (how == OpenHow::open) c = w16::ole::converse_with(NameKind::document, o.document);
    if (!c) c = class_server(o.class_name, status);
    if (!c) return 0;
    reply = w16::ole::call(c, q);
    status = status_of(reply);
    if (status == OLE_OK) return c;
    w16::ole::hang_up(c);
    bool ending = !reply || status == OLE_ERROR_CLASS;
    if (!ending || attempt == kOpenAttempts) return 0;
  }
}

}  // namespace

void listen_once() {
  if (listening()) return;
  listening() = true;
  w16::ole::set_client_side({nullptr, notice, gone});
}

void stop_listening() {
  if (!listening()) return;
  listening() = false;
  w16::ole::set_client_side({});
}

OLESTATUS connect(ClientObject& o, OpenHow how, const std::string& template_name) {
  listen_once();
  OLESTATUS status = OLE_OK;
  std::optional<WireMessage> reply;
  w16::ole::ConversationId c = open_document(o, how, template_name, reply, status);
  if (!c) return status;
  o.conversation = c;
  o.holder = reply->target;
  WireMessage get;
  get.op = WireOp::get_object;
  get.target = o.holder;
  get.numbers[0] = int32_t(o.id);
  get.names = {o.item};
  status = status_of(w16::ole::call(c, get));
  if (status == OLE_OK && how == OpenHow::edit && !o.native.empty()) {
    WireMessage set;
    set.op = WireOp::set_data;
    set.target = o.holder;
    w16::ole::WireData d = w16::ole::format_only(native_format());
    d.bytes = o.native;
    set.data.push_back(std::move(d));
    status = status_of(w16::ole::call(c, set));
  }
  if (status == OLE_OK && o.type == OT_EMBEDDED && !o.host_client.empty()) {
    WireMessage names;
    names.op = WireOp::set_host_names;
    names.target = o.holder;
    names.names = {o.host_client, o.host_document};
    w16::ole::call(c, names);
  }
  if (status != OLE_OK) let_go(o);
  return status;
}

OLESTATUS fetch_data(ClientObject& o) {
  if (!o.holder) return OLE_ERROR_NOT_OPEN;
  std::vector<OLECLIPFORMAT> formats;
  if (o.type == OT_EMBEDDED || o.render_format == native_format()) formats.push_back(native_format());
  if (o.render == olerender_draw) formats.push_back(CF_METAFILEPICT);
  for (OLECLIPFORMAT format : formats) {
    WireMessage q;
    q.op = WireOp::get_data;
    q.target = o.holder;
    q.data.push_back(w16::ole::format_only(format));
    std::optional<WireMessage> reply = w16::ole::call(o.conversation, q);
    OLESTATUS status = status_of(reply);
    if (status != OLE_OK) return status;
    apply_data(o, *reply);
  }
  return OLE_OK;
}

void disconnect(ClientObject& o) { let_go(o); }

}  // namespace olecli
