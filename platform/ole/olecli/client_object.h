// OLECLI's objects: what a container holds for each embedded, linked or static object, and
// the server connection an object has while its server works on it.
#pragma once

#include <w16/ole.h>

#include "ole/conversation.h"

#include <map>
#include <string>
#include <vector>

namespace olecli {

struct ClientObject {
  OLEOBJECT base;  // first: containers and handlers see only this
  uint32_t id = 0;
  LPOLECLIENT client = nullptr;
  LHCLIENTDOC document_handle = 0;
  std::string object_name;
  LONG type = OT_EMBEDDED;
  std::string class_name, document, item;
  std::vector<uint8_t> native;
  OLEOPT_RENDER render = olerender_draw;
  OLECLIPFORMAT render_format = 0;
  bool has_picture = false;
  w16::ole::WireData picture;  // the presentation: mapping mode, extents, metafile bits
  std::string host_client, host_document;
  // The connection to the server, while there is one.
  w16::ole::ConversationId conversation = 0;
  uint32_t holder = 0;
  // A call answered 1 is finishing: the object is busy until its OLE_RELEASE is delivered.
  bool busy = false;
  OLESTATUS release_error = OLE_OK;
  // Blocks GetData handed out, owned by the object.
  std::map<OLECLIPFORMAT, HANDLE> blocks;
};

struct ClientDocument {
  std::string class_name, name;
};

extern OLEOBJECTVTBL g_default_methods;

// The object, when the pointer is one of this library's live objects.
ClientObject* live(LPOLEOBJECT object);
ClientObject* by_id(uint32_t id);
std::vector<uint32_t> object_ids();
ClientObject* new_object(LPOLECLIENT client, LHCLIENTDOC doc, OLE_LPCSTR name);
void free_object(ClientObject* o);
bool document_exists(LHCLIENTDOC doc);
bool document_has_objects(LHCLIENTDOC doc);
std::map<LHCLIENTDOC, ClientDocument>& documents();
uint32_t new_handle();

// The formats OLE names.
OLECLIPFORMAT native_format();
OLECLIPFORMAT owner_link_format();
OLECLIPFORMAT object_link_format();

// Forgets the blocks GetData handed out, after the data changed.
void drop_blocks(ClientObject& o);
// Finishes a call answered 1: OLE_RELEASE reaches the client from the message pump.
OLESTATUS finish_later(ClientObject& o, OLESTATUS error);

// The server side of an object (client_server_link.cpp).
OLESTATUS connect(ClientObject& o, w16::ole::OpenHow how, const std::string& template_name = {});
OLESTATUS fetch_data(ClientObject& o);
void disconnect(ClientObject& o);
void listen_once();
// At the library's exit: the layer no longer calls it, and its release window goes.
void stop_listening();
void end_release_window();

}  // namespace olecli
